// profile: ps_2_0
// error: (6,12): error: 'textemp' is used before it is assigned
float4 main(float4 c : COLOR0) : COLOR
{
    float4 textemp, rastemp = c;
    return textemp * rastemp;
}
