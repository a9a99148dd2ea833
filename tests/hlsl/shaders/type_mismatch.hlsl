// profile: vs_2_0
// error: (7,19): error: cannot convert from float2 to float4
struct Out { float4 pos : POSITION; };
Out main(float2 p : POSITION)
{
    Out o;
    float4 wide = p;
    o.pos = wide;
    return o;
}
