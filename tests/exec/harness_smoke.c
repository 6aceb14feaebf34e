/* The smallest program the execution harness runs: output through puts
   and putchar, and an exit status from main. */
// status: 3
int puts(const char *s);
int putchar(int c);

int main(void)
{
    puts("harness");
    putchar('o');
    putchar('k');
    putchar('\n');
    return 3;
}
