/* Prints one line through puts, which is declared here without including stdio.h. */
int puts(const char *s);

int main(void)
{
    puts("hello from the JRISC");
    return 0;
}
