// profile: ps_3_0
// ok
float4 k : register(c0);
float4 main(float4 c : COLOR0) : COLOR
{
    float4 r = c;
    for (int i = 0; i < 80; i++)
        r = r * r + k;
    return r;
}
