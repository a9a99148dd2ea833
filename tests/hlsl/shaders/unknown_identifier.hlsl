// profile: ps_2_0
// error: (5,12): error: unknown identifier 'ERROR'
float4 main(in float4 colors[2] : COLOR0) : COLOR
{
    return ERROR.rrrr + colors[0];
}
