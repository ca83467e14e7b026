/*
 * Loads the viewer's stored options over the values already in the settings object. Numbers that
 * cannot be read, are not finite or do not fit leave the current setting alone, so the caller
 * should fill in defaults first. The two choices read through Decided differ: they fall back to 0
 * when no number is stored.
 */
#include "qelShapeview/viewer_settings.h"

#include "common/CAppSettings.h"

#include "qel/variant.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace qelShapeview {

namespace {

// The stored value as a number, when it is one.
std::optional<double> StoredNumber(const qelcommon::CAppSettings& store, const char* name) {
    const qel::Variant v = store.GetSetting(kSettingsSection, name, qel::Variant(""));
    if (v.IsDouble()) return v.AsDouble();
    if (v.IsString()) return qel::ParseNumber(v.AsString());
    // A stored value that is neither a double nor a string counts as no number.
    return std::nullopt;
}

// The number rounded half to even, when it fits: 16 bits for the counts, 32
// for the colours and the choices (the types the values are stored as).
template <class Int> void ReadWhole(const qelcommon::CAppSettings& store, const char* name, Int& into) {
    using Stored = std::conditional_t<sizeof(Int) == 2, std::int16_t, std::int32_t>;
    const std::optional<double> v = StoredNumber(store, name);
    if (!v || !std::isfinite(*v)) return;
    const double whole = std::nearbyint(*v);
    // The limits are tested after rounding and before the cast, since casting a double that does
    // not fit is undefined. For 16 bits, 32767.4 rounds to 32767 and is taken, while 32767.5
    // rounds to 32768 and is left out.
    if (whole < static_cast<double>(std::numeric_limits<Stored>::min()) ||
        whole > static_cast<double>(std::numeric_limits<Stored>::max()))
        return;
    into = static_cast<Int>(whole);
}

void ReadDouble(const qelcommon::CAppSettings& store, const char* name, double& into) {
    if (const std::optional<double> v = StoredNumber(store, name); v && std::isfinite(*v)) into = *v;
}

// Accepts just 0 and 1. Another number, such as 2, keeps the current choice.
long Decided(const qelcommon::CAppSettings& store, const char* name, long current) {
    const std::optional<double> v = StoredNumber(store, name);
    if (!v) return 0;
    if (*v == 0) return 0;
    if (*v == 1) return 1;
    return current;
}

} // namespace

void ReadViewerSettings(const qelcommon::CAppSettings& store, ViewerSettings& s) {
    ReadWhole(store, "AppBackColor", s.AppBackColor);
    ReadWhole(store, "AppInSpecColor", s.AppInSpecColor);
    ReadWhole(store, "AppOutSpecColor", s.AppOutSpecColor);
    ReadWhole(store, "AppXTicks", s.AppXTicks);
    ReadWhole(store, "AppYTicks", s.AppYTicks);
    ReadWhole(store, "AppDecPlaces", s.AppDecPlaces);
    ReadWhole(store, "AppXRange", s.AppXRange);
    ReadDouble(store, "AppNumStDev", s.AppNumStDev);
    ReadDouble(store, "AppXMin", s.AppXMin);
    ReadDouble(store, "AppXMax", s.AppXMax);
    s.AppDisplay = Decided(store, "AppDisplay", s.AppDisplay);
    s.AppRangeMode = Decided(store, "AppRangeMode", s.AppRangeMode);
}

} // namespace qelShapeview
