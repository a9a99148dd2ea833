// profile: ps_2_0
// error: (4,21): error: register of 'b' is already bound
float4x4 a : register(c0);
float4 b : register(c3);
float4 main() : COLOR
{
    return a[0] + b;
}
