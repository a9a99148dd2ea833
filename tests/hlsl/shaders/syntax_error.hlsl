// profile: ps_3_0
// error: (5,25): error: syntax error: unexpected ')'
float4 main(float4 c : COLOR0) : COLOR
{
    return float4(c.rgb,);
}
