/*
 * Turns a command code into the name shown in the emulator's log, by searching a fixed table from
 * the front.
 */
#include "CommandNames.h"

#include <array>
#include <utility>

namespace pl::emulator {
namespace {

constexpr std::array<std::pair<std::uint8_t, const char*>, 101> kNames{{
    {1, "KPS"},   {2, "KPR"},   {3, "TIS"},   {4, "TIR"},        {5, "TDS"},        {6, "TDR"},
    {7, "DBS"},   {8, "DBR"},   {9, "TRS"},   {10, "TRR"},       {11, "PSS"},       {12, "PSR"},
    {13, "OFS"},  {14, "OFR"},  {15, "SPS"},  {16, "SPR"},       {17, "SRS"},       {18, "SRR"},
    {19, "FRS"},  {20, "FRR"},  {23, "SOS"},  {24, "SOR"},       {25, "PMS"},       {26, "PMR"},
    {29, "SBS"},  {30, "SBR"},  {31, "SES"},  {32, "SER"},       {33, "ATS"},       {34, "ATR"},
    {35, "VER"},  {36, "SAS"},  {37, "STS"},  {38, "RTS"},       {39, "PRS"},       {40, "TAS"},
    {41, "PAS"},  {42, "ACS"},  {43, "ACR"},  {48, "SLS"},       {49, "SLR"},       {50, "FOS"},
    {51, "FOR"},  {52, "FGS"},  {53, "FGR"},  {54, "ILS"},       {55, "ILR"},       {56, "PFS"},
    {57, "PFR"},  {58, "CYS"},  {59, "CYR"},  {60, "LSS"},       {61, "LSR"},       {62, "SHS"},
    {63, "SHR"},  {64, "SDS"},  {65, "SDR"},  {66, "RFS"},       {67, "RFR"},       {68, "TLS"},
    {69, "TLR"},  {70, "ALS"},  {71, "ALR"},  {72, "ASS"},       {73, "ASR"},       {74, "IPS"},
    {75, "IPR"},  {82, "VTR"},  {83, "CTS"},  {84, "CTR"},       {85, "AZR"},       {86, "RSS"},
    {87, "PLS"},  {88, "PLR"},  {89, "PHS"},  {90, "PHR"},       {91, "OLS"},       {92, "OLR"},
    {93, "OHS"},  {94, "OHR"},  {96, "CAS"},  {97, "CAR"},       {98, "CBS"},       {99, "CBR"},
    {100, "CCS"}, {101, "CCR"}, {102, "CDS"}, {103, "CDR"},      {104, "CES"},      {105, "CER"},
    {106, "CFS"}, {107, "CFR"}, {108, "STR"}, {110, "LER"},      {112, "DIR"},      {113, "OCR"},
    {115, "ARS"}, {116, "WAS"}, {117, "WAR"}, {254, "TAS more"}, {255, "SAS more"},
}};

}  // namespace

// The result is a string literal and not null, so callers may build a std::string from it
// directly.
const char* commandName(std::uint8_t code)
{
    for (const auto& [c, name] : kNames)
        if (c == code) return name;
    return "???";
}

}  // namespace pl::emulator
