#pragma once

// Texts the server sends that the client also shows on its own, checking the same before it
// sends. They travel in the code page's 8-bit bytes; all of these are ASCII.
namespace mv::protocol::texts {

inline constexpr char kCreditLeft[] = "Credit masih ada, cancel credit terlebih dahulu";
inline constexpr char kWithdrawUnit[] = "Jumlah transfer harus nominal 1000";
inline constexpr char kTransferUnit[] = "Jumlah transfer harus nominal 500";
inline constexpr char kBeyondBalance[] = "Jumlah transfer melebihi saldo";
inline constexpr char kWrongPassword[] = "Password salah";
inline constexpr char kSameReceiver[] = "Nama penerima tidak boleh sama dengan nama pengirim";
inline constexpr char kWrongPhone[] = "Nomor handphone salah";
// Before the balance, under a bank notice.
inline constexpr char kBalanceNow[] = "Saldo sekarang = ";

} // namespace mv::protocol::texts
