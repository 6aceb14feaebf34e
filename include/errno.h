/* errno.h: the error number set by the run-time library (strtol and its
   kind set ERANGE and EINVAL) and the codes strerror knows. The numbers
   are the common Unix ones, so sources that print or compare them behave
   as on a host. */
#ifndef _ERRNO_H
#define _ERRNO_H

extern int errno;
#define errno errno

#define EPERM 1
#define ENOENT 2
#define EIO 5
#define EBADF 9
#define EAGAIN 11
#define ENOMEM 12
#define EACCES 13
#define EEXIST 17
#define EINVAL 22
#define ENOSPC 28
#define EDOM 33
#define ERANGE 34
#define ENOSYS 38
#define EILSEQ 84

#endif
