/* Date arithmetic as scheduling code does it: leap years, days in month,
   day of the year, weekday by Zeller's congruence and by counting days from
   an epoch (checked against each other), adding days across months and
   years, and a month calendar printed as a grid. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

// Works on dates passed by value, with months from 1 to 12 and weekdays from 0 for Monday.
// days_in_month supplies the month lengths for day_of_year, add_days and print_month, and
// days_since_epoch adds the day of the year to whole years. weekday reduces that count modulo 7,
// while zeller uses a formula that shares none of this code, so main can compare the two and
// return non-zero if they differ. Inputs must be valid dates, since none of the functions checks
// them.
typedef struct { int year, month, day; } date;

static const char *const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

static int is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static int days_in_month(int y, int m)
{
    static const unsigned char days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

static int day_of_year(date d)
{
    int m, n = d.day;
    for (m = 1; m < d.month; m++)
        n += days_in_month(d.year, m);
    return n;
}

/* 0 = Monday. */
static int zeller(date d)
{
    int y = d.year, m = d.month, h;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m < 3) {
        m += 12;
        y--;
    }
    // For 1970-01-01, m is 13 and y is 1969: 1 + 36 + 1969 + 492 - 19 + 4 = 2483, which leaves 5.
    // The shift below turns that into 3, Thursday.
    h = (d.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  /* 0 = Saturday */
    return (h + 5) % 7;
}

/* Days since 1970-01-01 (a Thursday). */
static long days_since_epoch(date d)
{
    long n = 0;
    int y;
    for (y = 1970; y < d.year; y++)
        n += is_leap(y) ? 366 : 365;
    // At most one of the two loops runs. Years before 1970 are taken off whole and the day of the
    // year is added back: 1969-07-20 gives -365 + 201 - 1 = -165.
    for (y = d.year; y < 1970; y++)
        n -= is_leap(y) ? 366 : 365;
    return n + day_of_year(d) - 1;
}

static int weekday(date d)
{
    // Day 0 was a Thursday, index 3. The remainder takes the sign of the dividend, so day -165
    // gives -162 % 7 = -1, corrected to 6, Sunday.
    long w = (days_since_epoch(d) + 3) % 7;
    return (int)(w < 0 ? w + 7 : w);
}

static date add_days(date d, long n)
{
    // A zero or negative n returns the date unchanged.
    while (n > 0) {
        int left = days_in_month(d.year, d.month) - d.day;
        if (n <= left) {
            d.day += (int)n;
            break;
        }
        // Uses up the rest of the month plus the step to the 1st. From 1999-12-31 with n = 30,
        // left is 0, n drops to 29 and the date becomes 2000-01-01; the next round ends on
        // 2000-01-30.
        n -= left + 1;
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            d.year++;
        }
    }
    return d;
}

static void print_month(int y, int m)
{
    date first = {y, m, 1};
    int w = weekday(first), d, n = days_in_month(y, m);
    printf("    %04d-%02d\n Mo Tu We Th Fr Sa Su\n", y, m);
    for (d = 0; d < w; d++)
        printf("   ");
    // Joining both conditions gives a single line break when the month ends on a Sunday.
    for (d = 1; d <= n; d++)
        printf("%3d%s", d, (w + d) % 7 == 0 || d == n ? "\n" : "");
}

int main(void)
{
    static const date dates[] = {
        {1970, 1, 1}, {2000, 2, 29}, {1999, 12, 31}, {2024, 7, 4}, {1900, 3, 1}, {2100, 12, 25}, {1969, 7, 20},
    };
    static const long offsets[] = {0, 1, 30, 365, 1000, 10000};
    unsigned i, mismatches = 0;
    int y, leaps = 0;

    for (i = 0; i < sizeof dates / sizeof dates[0]; i++) {
        date d = dates[i];
        printf("%04d-%02d-%02d: day %3d, %s, epoch %ld\n", d.year, d.month, d.day, day_of_year(d),
               weekdays[weekday(d)], days_since_epoch(d));
    }
    for (i = 0; i < sizeof offsets / sizeof offsets[0]; i++) {
        date d = add_days(dates[2], offsets[i]);
        printf("1999-12-31 + %5ld = %04d-%02d-%02d\n", offsets[i], d.year, d.month, d.day);
    }
    for (y = 1890; y <= 2110; y++) {
        date d = {y, 1, 1};
        int m;
        leaps += is_leap(y);
        for (m = 1; m <= 12; m++) {
            d.month = m;
            // Month ends include 29 February, and the range takes in 1900, 2000 and 2100, where
            // the century rules differ.
            d.day = days_in_month(y, m);
            if (zeller(d) != weekday(d))
                mismatches++;
        }
    }
    printf("leap years 1890-2110: %d, weekday mismatches: %u\n", leaps, mismatches);
    print_month(2024, 2);
    print_month(2026, 12);
    return mismatches != 0;
}
