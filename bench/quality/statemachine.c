/* Code-quality benchmark: a table-driven state machine that tokenizes a
   generated text into numbers, words and other characters (transition table
   indexed by state and character class), checked against known counts.
   Exit status 0 when the counts agree. */
#ifndef EXPECT
#define EXPECT 3353219u /* computed by the host compiler */
#endif
enum { START, NUMBER, WORD, NSTATES };
enum { DIGIT, LETTER, SPACE, OTHER, NCLASSES };

static const unsigned char next_state[NSTATES][NCLASSES] = {
    {NUMBER, WORD, START, START},
    {NUMBER, WORD, START, START},
    {WORD, WORD, START, START},
};
/* What a transition finishes: 1 a number, 2 a word, 4 an other character. */
static const unsigned char action[NSTATES][NCLASSES] = {
    {0, 0, 0, 4},
    {0, 1, 1, 5},
    {0, 0, 2, 6},
};
static unsigned char cls[256];
static char text[4000];

int main(void) {
  unsigned int x = 42;
  int i, state = START, numbers = 0, words = 0, others = 0, c;
  unsigned int got;
  for (i = 0; i < 256; i++) cls[i] = OTHER;
  for (i = '0'; i <= '9'; i++) cls[i] = DIGIT;
  for (i = 'a'; i <= 'z'; i++) cls[i] = LETTER;
  cls[' '] = SPACE;
  for (i = 0; i < 3999; i++) {
    x = x * 1103515245u + 12345u;
    text[i] = "ab1 2c,x9 .q"[(x >> 16) % 12];
  }
  text[3999] = 0;
  for (i = 0; (c = (unsigned char)text[i]) != 0; i++) {
    int k = cls[c], a = action[state][k];
    if (a & 1) numbers++;
    if (a & 2) words++;
    if (a & 4) others++;
    state = next_state[state][k];
  }
  if (state == NUMBER) numbers++;
  if (state == WORD) words++;
  got = (unsigned int)(numbers * 10000 + words * 100 + others);
  return got == EXPECT ? 0 : 1;
}
