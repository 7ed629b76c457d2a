#pragma once

#include <string>

// The program reports socket failures with the WinSock codes and texts its
// users and support know; POSIX errno values are mapped onto them.
constexpr int kWsaEintr = 10004;
constexpr int kWsaEwouldblock = 10035;
constexpr int kWsaEinprogress = 10036;
constexpr int kWsaEnobufs = 10055;
constexpr int kWsaEtimedout = 10060;
constexpr int kWsaEconnrefused = 10061;
constexpr int kWsaEnetunreach = 10051;

int WinsockErrorFromErrno(int error);
// "Unknown winsock error <n>" for codes without a text of their own.
std::string GetWinsockErrorText(int code);
// After these the socket stays open.
bool IsTransientWinsockError(int code);
