// address.h -- the address last joined, kept in a small file of its own beside the preferences file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The longest address the join entry holds, its zero included: a host name or an
// address and an optional ":port".
enum { AddressSize = 128 };

// The join entry as it opens: the address typed last, or empty when the file is missing,
// damaged or longer than AddressSize - 1 characters (a cut address would be a wrong one).
void LoadLastAddress(char *out, size_t size);
// The join entry on Return: the address typed, for next time. A failed save changes
// nothing else.
void SaveLastAddress(const char *address);

// The file is the address in printable characters without spaces, then a line end
// (read without one too).
// Reading answers whether the stream held exactly that (out is empty when not);
// LoadLastAddress and SaveLastAddress use them, so do the tests.
bool ReadLastAddress(FILE *file, char *out, size_t size);
bool WriteLastAddress(FILE *file, const char *address);

// "host", "host:port": the host part into host (hostSize bytes) and the port, 27960 when
// none is given. False for an empty host, a host that does not fit, or a port that is
// not a number from 1 to 65535.
bool ParseAddress(const char *address, char *host, size_t hostSize, uint16_t *port);
