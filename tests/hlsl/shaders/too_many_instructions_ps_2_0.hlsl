// profile: ps_2_0
// error: (4,8): error: shader needs 161 arithmetic instruction slots, ps_2_0 allows 64
float4 k : register(c0);
float4 main(float4 c : COLOR0) : COLOR
{
    float4 r = c;
    for (int i = 0; i < 80; i++)
        r = r * r + k;
    return r;
}
