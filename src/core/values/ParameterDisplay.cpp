/*
 * Turns stored parameter values into the texts of the pages, guided by a table built at compile
 * time from the parameter catalog. shownValue() chooses by the field's kind: numbers go through
 * the field's own format, list fields through listText(), which computes a timing text or takes
 * one from the table. Table rows and catalog fields find each other by name, in field() and
 * findDisplayed().
 */
#include "values/ParameterDisplay.h"

#include <array>

#include "blocks/ParameterCatalog.h"
#include "values/ValueRules.h"

namespace pl::values {

namespace {

using blocks::ParameterField;

constexpr std::size_t kDisplayedCount = static_cast<std::size_t>(blocks::catalog::kShownCount);

constexpr std::array<DisplayedParameter, kDisplayedCount> makeDisplayed()
{
    std::array<DisplayedParameter, kDisplayedCount> out{};
    // The rows arrive sorted by shown.order, which makes the table's order the page order.
    const auto rows =
        blocks::catalog::ordered<kDisplayedCount>([](const ParameterField& f) { return f.shown.order; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        out[i] = {rows[i]->name, rows[i]->shown.page, rows[i]->shown.texts};
    return out;
}

// Static and constant, so the spans and pointers handed out from it stay valid for the whole run.
constexpr std::array<DisplayedParameter, kDisplayedCount> kDisplayed = makeDisplayed();

std::string timingText(const ParameterField& field, std::int32_t index)
{
    switch (field.timing) {
        case blocks::Timing::Delay:
            return format("%d", blocks::delayTimeSeconds(index));
        case blocks::Timing::CoilOn:
            return format("%1.1f", double{blocks::coilOnTimeSeconds(index)});
        case blocks::Timing::CoilOff:
        case blocks::Timing::None:
            break;
    }
    // Reached for CoilOff and also for a field whose timing is None.
    return format("%d", blocks::coilOffTimeSeconds(index));
}

}  // namespace

const ParameterField& DisplayedParameter::field() const
{
    // Every name of the table is a field of the record.
    return *blocks::findParameterField(name);
}

std::span<const DisplayedParameter> displayedParameters()
{
    return kDisplayed;
}

// Compares the characters of the names, not their addresses. A field that no page shows gives
// nullptr.
const DisplayedParameter* findDisplayed(const ParameterField& field)
{
    for (const DisplayedParameter& d : kDisplayed) {
        if (std::string_view(d.name) == field.name) return &d;
    }
    return nullptr;
}

std::string listText(const ParameterField& field, std::int32_t index, const TextLookup& text)
{
    // Timing fields leave before the table is searched, because their text is computed from the
    // index.
    if (field.kind == ParameterField::Kind::Index) return timingText(field, index);
    if (const DisplayedParameter* d = findDisplayed(field)) {
        // With three texts, index 3 or -1 falls through and shows as "3" or "-1", as does a field
        // without a table row.
        if (index >= 0 && static_cast<std::size_t>(index) < d->texts.size()) {
            const ValueText& t = d->texts[static_cast<std::size_t>(index)];
            // A fixed text is used as it is; only numbered texts pass through the caller's lookup.
            return t.fixed != nullptr ? std::string(t.fixed) : text(t.number);
        }
    }
    return format("%d", index);
}

std::string shownValue(const ParameterField& field, const blocks::ParameterSet& set, const TextLookup& text)
{
    // The kind also tells which member pointer is followed: floatField for Decimal, intField for
    // the others.
    switch (field.kind) {
        case ParameterField::Kind::Enum:
        case ParameterField::Kind::Index:
            return listText(field, set.*field.intField, text);
        case ParameterField::Kind::Decimal:
            return format(field.format, double{set.*field.floatField});
        case ParameterField::Kind::Integer:
        case ParameterField::Kind::ReadOnly:
            break;
    }
    return format(field.format, set.*field.intField);
}

}  // namespace pl::values
