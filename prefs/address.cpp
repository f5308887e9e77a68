// address.cpp -- the address last joined, kept in a small file of its own beside the preferences file.
#include "prefs/address.h"

#include <cstdlib>
#include <cstring>

#include "net/transport.h"
#include "prefs/prefs.h"

// Its own file, so the preferences file keeps its layout and size.
static const char addressFileName[] = "FizzbaneAddress.txt";
// The longest file the game reads: the longest address and a Windows line end.
enum { LongestFile = AddressSize - 1 + 2 };

static const char *addressToSave; // for the writer SaveFileBesidePreferences calls

static bool AddressCharacter(int c) { return c > ' ' && c < 127; }

bool ReadLastAddress(FILE *file, char *out, size_t size)
{
    size_t length = 0;
    int c;
    out[0] = 0;
    while ((c = fgetc(file)) != EOF && AddressCharacter(c)) {
        if (length + 1 >= size) { // longer than an address may be
            out[0] = 0;
            return false;
        }
        out[length++] = (char)c;
    }
    out[length] = 0;
    if (c == '\r') c = fgetc(file);
    // One line end (or none, as an editor may leave it), then nothing: anything else is
    // not a file this game wrote.
    bool whole = length > 0 && (c == EOF || (c == '\n' && fgetc(file) == EOF));
    if (!whole) out[0] = 0;
    return whole;
}

bool WriteLastAddress(FILE *file, const char *address)
{
    return fprintf(file, "%s\n", address) == (int)strlen(address) + 1;
}

static bool WriteAddressToSave(FILE *file) { return WriteLastAddress(file, addressToSave); }

void LoadLastAddress(char *out, size_t size)
{
    out[0] = 0;
    FILE *file = OpenKeptFile(addressFileName, LongestFile);
    if (!file) return;
    ReadLastAddress(file, out, size);
    fclose(file);
}

void SaveLastAddress(const char *address)
{
    addressToSave = address;
    SaveFileBesidePreferences(addressFileName, WriteAddressToSave);
    addressToSave = nullptr;
}

bool ParseAddress(const char *address, char *host, size_t hostSize, uint16_t *port)
{
    const char *colon = strrchr(address, ':');
    size_t hostLength = colon ? (size_t)(colon - address) : strlen(address);
    if (hostLength == 0 || hostLength >= hostSize) return false;
    long number = DefaultOnlinePort;
    if (colon) {
        const char *digits = colon + 1;
        if (*digits == 0 || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 5)
            return false;
        number = strtol(digits, nullptr, 10);
        if (number < 1 || number > 65535) return false;
    }
    memcpy(host, address, hostLength);
    host[hostLength] = 0;
    *port = (uint16_t)number;
    return true;
}
