// profile: ps_2_0
// error: (3,1): error: syntax error: unexpected 'float5'
float5 main() : COLOR
{
    return 1;
}
