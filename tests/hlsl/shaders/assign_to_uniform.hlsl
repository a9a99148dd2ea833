// profile: ps_2_0
// error: (6,5): error: cannot assign to this expression
float4 k0 : register(c4);
float4 main() : COLOR
{
    k0 = 1;
    return k0;
}
