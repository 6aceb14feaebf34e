/* ctype.h: character classes and case of the C locale (the only one).
   The classes of EOF and of every unsigned char value are in __ctype, a
   table of 257 entries whose first is EOF's; the macros index it with
   the argument, which C requires to be EOF or an unsigned char value.
   The functions accept any int and give 0 (or the argument itself, for
   tolower and toupper) outside that range. */
#ifndef _CTYPE_H
#define _CTYPE_H

#define _CT_UPPER 0x01
#define _CT_LOWER 0x02
#define _CT_DIGIT 0x04
#define _CT_SPACE 0x08 /* ' ' \t \n \v \f \r */
#define _CT_PUNCT 0x10
#define _CT_CNTRL 0x20
#define _CT_XDIGIT 0x40
#define _CT_BLANK 0x80 /* ' ' \t */

extern const unsigned char __ctype[257];

int isalnum(int c);
int isalpha(int c);
int isblank(int c);
int iscntrl(int c);
int isdigit(int c);
int isgraph(int c);
int islower(int c);
int isprint(int c);
int ispunct(int c);
int isspace(int c);
int isupper(int c);
int isxdigit(int c);
int tolower(int c);
int toupper(int c);

#define __ctype_is(c, bits) ((__ctype + 1)[(c)] & (bits))
#define isalnum(c) __ctype_is(c, _CT_UPPER | _CT_LOWER | _CT_DIGIT)
#define isalpha(c) __ctype_is(c, _CT_UPPER | _CT_LOWER)
#define isblank(c) __ctype_is(c, _CT_BLANK)
#define iscntrl(c) __ctype_is(c, _CT_CNTRL)
#define isdigit(c) __ctype_is(c, _CT_DIGIT)
#define isgraph(c) __ctype_is(c, _CT_UPPER | _CT_LOWER | _CT_DIGIT | _CT_PUNCT)
#define islower(c) __ctype_is(c, _CT_LOWER)
#define ispunct(c) __ctype_is(c, _CT_PUNCT)
#define isspace(c) __ctype_is(c, _CT_SPACE)
#define isupper(c) __ctype_is(c, _CT_UPPER)
#define isxdigit(c) __ctype_is(c, _CT_XDIGIT)

#endif
