#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text between wide strings and narrow UTF-8. The narrow text of the bus and
// of mDNS is UTF-8, so the "ANSI" forms convert to and from UTF-8 as well.
// Conversions go through scratch buffers of the calling thread, which grow to
// the next multiple of 1024 units above a request and never shrink.
namespace qrn {

// The two cores every public form calls; a null text or a length of 0 or
// less gives an empty result. Invalid input becomes U+FFFD.
std::string WideToMultiByteString(const wchar_t* text, int length);
std::wstring MultiByteToWideString(const char* text, int length);

// The units the text needs in the other form; with a buffer, also written.
std::size_t EncodeUtf8(const wchar_t* text, std::size_t length, char* out);
std::size_t DecodeUtf8(const char* text, std::size_t length, wchar_t* out);

std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(const std::wstring& text);
void ToUtf8(const wchar_t* text, std::string& out);
void ToUtf8(const std::wstring& text, std::string& out);

std::string ToAnsi(const wchar_t* text);
std::string ToAnsi(const std::wstring& text);
void ToAnsi(const wchar_t* text, std::string& out);
void ToAnsi(const std::wstring& text, std::string& out);

std::wstring FromUtf8(const char* text);
std::wstring FromUtf8(const std::string& text);
// Stores the result in `into` and returns its characters.
const wchar_t* FromUtf8(const char* text, std::wstring& into);
const wchar_t* FromUtf8(const std::string& text, std::wstring& into);

std::wstring FromAnsi(const char* text);
std::wstring FromAnsi(const std::string& text);
const wchar_t* FromAnsi(const char* text, std::wstring& into);
const wchar_t* FromAnsi(const std::string& text, std::wstring& into);

// The text with every malformed UTF-8 sequence replaced by U+FFFD, as the bus
// accepts only valid UTF-8; `repaired` tells whether anything was replaced.
std::string MakeValidUtf8(std::string_view text, bool* repaired = nullptr);

// The calling thread's scratch buffers as they stand (null before the first
// conversion that needs one).
struct ScratchBufferState {
    const void* data = nullptr;
    std::size_t capacity = 0;
};
ScratchBufferState NarrowScratchBuffer();
ScratchBufferState WideScratchBuffer();

} // namespace qrn
