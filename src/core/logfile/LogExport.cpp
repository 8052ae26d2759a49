/*
 * Turns a time range of a log into CSV or JSON text. One walk over the reader's chunks serves both
 * formats and collects the text in a buffer, which goes to a sink once it has grown past a set
 * size and again at the end. The in-memory calls use the same walk with a sink that appends to a
 * string. CSV places the gap rows among the samples, JSON lists the gaps after them. A result is
 * complete only when ok is set, since a damaged chunk or a refusing sink ends the walk early.
 */
#include "logfile/LogExport.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "logfile/LogTime.h"

namespace pl::logfile {

namespace {

enum class ExportFormat { Csv, Json };

// Quotes a field only when it holds a comma, a quote or a newline, and doubles the quotes inside:
// a"b becomes "a""b".
std::string csvField(const std::string& s)
{
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Bytes from 0x80 up pass unchanged, so the JSON is valid UTF-8 only if the name was.
std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Present-day times, about 1.7e15 us, are below 2^53 and so exact as a double; the quotient is
// then off by far less than a microsecond, and six decimals give back the exact value.
std::string secondsText(std::int64_t us)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(us) / 1e6);
    return text;
}

LogExportResult exportLog(LogReader& reader, std::int64_t from, std::int64_t to, ExportFormat format,
                          const ExportSink& put)
{
    LogExportResult r;
    const LogHeader& h = reader.header();
    std::string out;
    out.reserve(kExportPieceBytes + 4096);
    // Clears the buffer only after the sink took it. An empty buffer counts as success without a
    // call to the sink.
    const auto flush = [&] {
        if (out.empty()) return true;
        if (!put(out)) {
            r.problem = "the output took no more";
            return false;
        }
        out.clear();
        return true;
    };
    const bool csv = format == ExportFormat::Csv;
    // The recording's CSV layout: a channel switched off (no name) holds no measurement and
    // gets no column; every header names its unit.
    std::array<bool, 4> recorded{};
    for (std::size_t a = 0; a < 4; ++a) recorded[a] = !h.analog[a].name.empty();
    if (csv) {
        out += "time [s]";
        for (std::size_t a = 0; a < 4; ++a)
            if (recorded[a]) out += "," + csvField(h.analog[a].name + " [%]");
        for (const std::string& b : h.binaryNames) out += "," + csvField(b + " [0/1]");
        out += ",gap\n";
    } else {
        // The start is the asked-for time, not that of the first sample, which may come later.
        out += "{\"device\":" + jsonString(h.device) + ",\"start\":" + jsonString(formatUtc(from)) +
               ",\"period_s\":" + secondsText(h.periodUs) + ",\"analog\":[";
        // Channels without a name stay in the list as empty strings, because each JSON sample
        // carries all four values and is matched to its channel by position.
        for (std::size_t c = 0; c < 4; ++c) out += (c ? "," : "") + jsonString(h.analog[c].name);
        out += "],\"binary\":[";
        for (std::size_t b = 0; b < 8; ++b) out += (b ? "," : "") + jsonString(h.binaryNames[b]);
        out += "],\"samples\":[";
    }
    const auto& gaps = reader.gaps();
    const auto firstGap =
        std::partition_point(gaps.begin(), gaps.end(), [&](const Gap& g) { return g.end <= from; });
    auto gap = firstGap;
    const auto csvGap = [&](const Gap& g) {
        ++r.gaps;
        if (!csv) return;
        out += secondsText(std::max(g.start, from));
        for (std::size_t a = 0; a < 4; ++a) out += recorded[a] ? "," : "";
        // Eight commas for the binary columns and one for the gap column, which keeps the row as
        // wide as the header.
        out += ",,,,,,,,,";
        // Written without csvField, so the reason names must stay free of commas, quotes and
        // newlines.
        out += gapReasonName(g.reason);
        out += '\n';
    };
    const auto& chunks = reader.chunks();
    const std::int64_t period = h.periodUs;
    bool firstSample = true;
    for (std::size_t i = reader.chunkAt(from); i < chunks.size() && chunks[i].t0 < to; ++i) {
        const ChunkInfo& c = chunks[i];
        while (gap != gaps.end() && gap->start <= c.t0 && gap->start < to) csvGap(*gap++);
        std::string problem;
        const std::uint8_t* frames = reader.frames(i, &problem);
        if (frames == nullptr) {
            r.problem = problem;
            return r;
        }
        // Both bounds round up, which makes the range half-open. With t0 = 0 and a period of 4000,
        // from = 5000 gives first = 2 (the sample at 8000), and to = 8000 gives stop = 2, which
        // leaves that sample out.
        const std::int64_t first = c.t0 >= from ? 0 : (from - c.t0 + period - 1) / period;
        const std::int64_t stop = std::min<std::int64_t>(c.count, (to - c.t0 + period - 1) / period);
        for (std::int64_t k = first; k < stop; ++k) {
            const std::uint8_t* f = frames + k * static_cast<std::int64_t>(kFrameBytes);
            char line[256];
            int n = 0;
            if (csv) {
                n = std::snprintf(line, sizeof line, "%s", secondsText(c.t0 + k * period).c_str());
            } else {
                n = std::snprintf(line, sizeof line, "%s[%s", firstSample ? "" : ",",
                                  secondsText(c.t0 + k * period).c_str());
            }
            for (std::size_t a = 0; a < 4; ++a) {
                if (csv && !recorded[a]) continue;
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%.3f",
                                   h.percent(a, f[a]));
            }
            for (int b = 0; b < 8; ++b)
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%d",
                                   (f[4] >> b) & 1);
            out.append(line, static_cast<std::size_t>(n));
            // In CSV the last comma leaves the gap column of a sample row empty.
            out += csv ? ",\n" : "]";
            firstSample = false;
            ++r.samples;
        }
        // Checked once per chunk, not per sample, so a piece can exceed kExportPieceBytes by the
        // text of one chunk.
        if (out.size() >= kExportPieceBytes && !flush()) return r;
    }
    while (gap != gaps.end() && gap->start < to) csvGap(*gap++);
    if (!csv) {
        // The gaps of the range follow the samples; they are few, and read again from the index.
        out += "],\"gaps\":[";
        for (auto g = firstGap; g != gap; ++g) {
            out += std::string(g == firstGap ? "" : ",") + "{\"start\":" + secondsText(g->start) +
                   ",\"end\":" + secondsText(g->end) + ",\"reason\":" + jsonString(gapReasonName(g->reason)) +
                   "}";
            if (out.size() >= kExportPieceBytes && !flush()) return r;
        }
        out += "]}\n";
    }
    if (!flush()) return r;
    r.ok = true;
    return r;
}

// The sink here takes every piece, so only an unreadable chunk can fail the export. The text is
// then left out of the result, and no caller gets half a table.
LogExportResult exportToText(LogReader& reader, std::int64_t from, std::int64_t to, ExportFormat format)
{
    std::string text;
    LogExportResult r = exportLog(reader, from, to, format, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    if (r.ok) r.text = std::move(text);
    return r;
}

}  // namespace

LogExportResult exportCsv(LogReader& reader, std::int64_t from, std::int64_t to)
{
    return exportToText(reader, from, to, ExportFormat::Csv);
}

LogExportResult exportJson(LogReader& reader, std::int64_t from, std::int64_t to)
{
    return exportToText(reader, from, to, ExportFormat::Json);
}

// Pieces handed over before a failure stay with the caller, who has to look at ok to know whether
// the output is whole.
LogExportResult exportCsv(LogReader& reader, std::int64_t from, std::int64_t to, const ExportSink& put)
{
    return exportLog(reader, from, to, ExportFormat::Csv, put);
}

LogExportResult exportJson(LogReader& reader, std::int64_t from, std::int64_t to, const ExportSink& put)
{
    return exportLog(reader, from, to, ExportFormat::Json, put);
}

}  // namespace pl::logfile
