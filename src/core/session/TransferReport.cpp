/*
 * Judges a parameter write by encoding the sent set and the read-back set into telegram bytes, row
 * by row, and comparing the bytes. markUntaken has to run before the read-back fills the device
 * set, because compareWrite takes a mark that is still there for an answer that was not taken.
 */
#include "session/TransferReport.h"

#include "blocks/ParameterField.h"
#include "engine/CalibrationAction.h"
#include "engine/CommandTable.h"
#include "engine/ParameterCodec.h"

namespace pl::session::transfer_report {

namespace {

// A field the read leaves alone when the valve's answer is outside its values; this mark
// shows afterwards that the answer was not taken.
constexpr std::int32_t kNotTaken = -1;

bool readIgnoresSomeAnswers(const engine::ParameterRow& row)
{
    return row.intField != nullptr &&
           (row.encoding == engine::Encoding::LimitedInt || row.encoding == engine::Encoding::OnOffInt);
}

std::string rowFields(const engine::ParameterRow& row)
{
    if (row.encoding == engine::Encoding::Config) return std::string(row.stem) + " configuration byte";
    for (const blocks::ParameterField& f : blocks::parameterFields()) {
        // The null tests matter: two null member pointers compare equal, so a row without a float
        // field would otherwise match the first integer field.
        if ((row.floatField != nullptr && f.floatField == row.floatField) ||
            (row.intField != nullptr && f.intField == row.intField)) {
            return f.name;
        }
    }
    return std::string(row.stem);
}

}  // namespace

void markUntaken(blocks::ParameterSet& device)
{
    for (const engine::ParameterRow& row : engine::parameter_codec::rows()) {
        if (readIgnoresSomeAnswers(row)) device.*row.intField = kNotTaken;
    }
}

WriteCheck compareWrite(const blocks::ParameterSet& sent, int sentMode, const blocks::ParameterSet& readBack,
                        int echoMode)
{
    WriteCheck check;
    for (const engine::ParameterRow& row : engine::parameter_codec::rows()) {
        if (row.setCode == 0) continue;  // read only
        ++check.telegrams;
        // Bytes are compared, not fields, so two values that encode to the same byte count as
        // equal.
        const int sentByte = engine::parameter_codec::sendByte(row, sent, sentMode);
        // Only rows that markUntaken marks are tested for the mark. A field still at -1 is
        // reported even if both bytes agree, and its received value stays empty.
        const bool taken = !readIgnoresSomeAnswers(row) || readBack.*row.intField != kNotTaken;
        const int backByte = engine::parameter_codec::sendByte(row, readBack, echoMode);
        if (taken && sentByte == backByte) continue;
        WriteMismatch m;
        m.telegram = std::string(engine::command_table::mnemonic(row.setCode));
        m.readBack = std::string(engine::command_table::mnemonic(row.readCode));
        m.field = rowFields(row);
        m.sent = sentByte;
        if (taken) m.received = backByte;
        check.mismatches.push_back(std::move(m));
    }
    return check;
}

std::vector<int> calibrationRows()
{
    std::vector<int> rows;
    for (int i = 0; i < engine::CalibrationAction::kRowCount; ++i)
        rows.push_back(engine::CalibrationAction::transferRow(i).row);
    return rows;
}

}  // namespace pl::session::transfer_report
