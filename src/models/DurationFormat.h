#pragma once

#include <QString>

// A length of time for people to read, to the nearest whole second (halves away from zero; negative as 0):
// "1h 2m" from one hour on (the seconds dropped, never carried), "2m 5s" from one minute on, else "59s".
// A value that is not finite, or too large to count in seconds, reads as "0s".
QString formatDuration(double seconds);
