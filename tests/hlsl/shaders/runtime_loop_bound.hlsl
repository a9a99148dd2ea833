// profile: ps_3_0
// error: (6,23): error: loop condition must be known at compile time (loops are unrolled)
float4 main(float4 c : COLOR0) : COLOR
{
    float4 s = 0;
    for (int i = 0; i < c.x; i++)
        s += c;
    return s;
}
