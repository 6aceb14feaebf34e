/* Error paths by goto: a loader that takes several resources from fixed
   pools (buffers, handles, a lock) and must give back exactly what it took
   when any step fails. Each run forces the failure of one step and checks
   that no resource is left taken. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

enum { NBUF = 4, NHANDLE = 3 };

static int buf_used[NBUF], handle_used[NHANDLE], locked;
static int fail_at;      /* step that fails, 0 for none */
static int step;
static char trace[64];
static int tlen;

static void note(char c)
{
    if (tlen < 63)
        trace[tlen++] = c;
    trace[tlen] = '\0';
}

static int take(int *pool, int n)
{
    int i;
    if (++step == fail_at)
        return -1;
    for (i = 0; i < n; i++)
        if (!pool[i]) {
            pool[i] = 1;
            return i;
        }
    return -1;
}

static int lock(void)
{
    if (++step == fail_at || locked)
        return -1;
    locked = 1;
    return 0;
}

static int load(int *result)
{
    int err = -1;
    int in, out, scratch, h;

    in = take(buf_used, NBUF);
    if (in < 0)
        goto fail_in;
    note('i');
    out = take(buf_used, NBUF);
    if (out < 0)
        goto fail_out;
    note('o');
    h = take(handle_used, NHANDLE);
    if (h < 0)
        goto fail_handle;
    note('h');
    if (lock() < 0)
        goto fail_lock;
    note('l');
    scratch = take(buf_used, NBUF);
    if (scratch < 0)
        goto fail_scratch;
    note('s');
    if (++step == fail_at)
        goto fail_work;
    *result = in * 100 + out * 10 + scratch + h * 1000;
    err = 0;
    /* Success also releases the scratch buffer and the lock. */
fail_work:
    buf_used[scratch] = 0;
    note('S');
fail_scratch:
    locked = 0;
    note('L');
fail_lock:
    if (err) {
        handle_used[h] = 0;
        note('H');
    }
fail_handle:
    if (err) {
        buf_used[out] = 0;
        note('O');
    }
fail_out:
    if (err) {
        buf_used[in] = 0;
        note('I');
    }
fail_in:
    return err;
}

static int taken(void)
{
    int i, n = locked;
    for (i = 0; i < NBUF; i++)
        n += buf_used[i];
    for (i = 0; i < NHANDLE; i++)
        n += handle_used[i];
    return n;
}

int main(void)
{
    int bad = 0;
    for (fail_at = 0; fail_at <= 7; fail_at++) {
        int r = -1, e, i;
        step = 0;
        tlen = 0;
        trace[0] = '\0';
        e = load(&r);
        printf("fail at %d: %s result %d trace %s held %d\n", fail_at, e ? "error" : "ok", e ? -1 : r,
               trace, taken());
        if ((e == 0) != (fail_at == 0 || fail_at == 7) || taken() != (e ? 0 : 3))
            bad++;
        for (i = 0; i < NBUF; i++)
            buf_used[i] = 0;
        for (i = 0; i < NHANDLE; i++)
            handle_used[i] = 0;
    }
    printf("%s\n", bad ? "FAIL" : "ok");
    return bad;
}
