// profile: ps_2_0
// error: (5,12): error: float4 constructor needs 4 components, 3 given
float4 main(float4 c : COLOR0) : COLOR
{
    return float4(c.rg, 1);
}
