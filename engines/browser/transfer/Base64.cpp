/*
 * Converts bytes to padded base64 text and back, both directions working from the one alphabet
 * below.
 */
#include "Base64.h"

namespace lvb {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // The exact length, padding included: 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the casts, bytes from 0x80 up could be negative and spoil the neighbouring bits.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        // One or two bytes are left, filled up with zero bits: "A" (0x41) becomes "QQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    static signed char table[256];
    // A static's initialiser runs once even when threads race here, so the table is filled before
    // it is read.
    static bool ready = [] {
        for (int i = 0; i < 256; ++i) table[i] = -1;
        for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        return true;
    }();
    (void)ready;
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t n = 0;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        int v = table[c];
        // Padding is skipped too and does not end the decoding.
        if (v < 0) continue;
        buffer = (buffer << 6) | v;
        bits += 6;
        // "QQ" brings 12 bits: the top 8 give "A", and the 4 left over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out[n++] = static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    out.resize(n);
    return out;
}

}  // namespace lvb
