// profile: ps_2_0
// error: (1,1): error: entry point 'main' not found
float4 other() : COLOR
{
    return 1;
}
