// profile: ps_3_0
// error: (5,12): error: 'lerp' takes 3 arguments, 2 given
float4 main(float4 c : COLOR0) : COLOR
{
    return lerp(c, c);
}
