// profile: ps_2_0
// error: (5,14): error: invalid swizzle or member 'xyzq' of float4
float4 main(float4 c : COLOR0) : COLOR
{
    return c.xyzq;
}
