// The property-list reader and the particle definition built from it. The
// reader is deliberately small: it knows the handful of plist elements and
// skips the rest, and every loop is bounded by the input length.
#include "engine/scene/Particles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <locale>
#include <sstream>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/DrawTypes.h"

namespace engine {

namespace {

// Turns property-list text into a flat map of keys to values, and that map into a particle
// definition with bounded numbers. Loading reads the asset and hands its text to the parser, which
// runs this reader and then checks and clamps the values through the builder. The reader works by
// recursive descent over one cursor that only moves forward; a method that returns false ends the
// whole parse. A definition is marked valid as the last step, and the loader turns a failure into
// one log line and a default definition.
class PlistReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader. The error pointer may be
    // null.
    PlistReader(std::string_view text, std::string* error) : s_(text), error_(error) {}

    bool readDocument(PlistDict& out) {
        // Checked before any parsing, so the limit also holds for callers that pass text directly.
        if (s_.size() > ParticleDefinition::kMaxFileBytes) return fail("file larger than 1 MB");
        skipMisc();
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return fail("no root element");
        // The plist wrapper is optional; a bare dict at the root is accepted as well.
        if (name == "plist") {
            if (selfClosing) return fail("empty plist");
            skipMisc();
            if (!readOpenTag(name, selfClosing)) return fail("plist without a value");
        }
        if (name != "dict") return fail("top-level value is not a dict");
        // An empty <dict/> is a success with no entries. The top-level dict counts as depth 1.
        if (!selfClosing && !readDict(&out, 1)) return false;
        // Whatever follows the dict (</plist>, comments) is not needed.
        return true;
    }

private:
    bool fail(const std::string& why) {
        // Only the first message is kept. The innermost method fails first, so its precise reason
        // and byte position survive the broader messages its callers add. This needs the string to
        // be empty at the start, which parseParticleDefinition sees to.
        if (error_ && error_->empty()) *error_ = why + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    // Near the end of the text the slice is simply shorter and the comparison fails. The cursor
    // must never pass the end, or substr would throw.
    bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }

    void skipSpace() {
        while (!atEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    // Skips white space, the XML declaration, processing instructions,
    // comments and the DOCTYPE.
    void skipMisc() {
        // Loops because these items may follow one another in any order, with white space between
        // them.
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<!")) {
                // Must come after the comment test: "<!--" also begins with "<!", and a comment
                // may hold a '>' before its real end.
                skipPast(">");
            } else {
                return;
            }
        }
    }
    void skipPast(std::string_view end) {
        size_t at = s_.find(end, pos_);
        // Without an end mark the rest of the text is swallowed, and the caller then fails on
        // reaching the end.
        pos_ = at == std::string_view::npos ? s_.size() : at + end.size();
    }

    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    // "<name attrs>" or "<name attrs/>" at the cursor.
    bool readOpenTag(std::string& name, bool& selfClosing) {
        // Returns false without a message; the callers add one that says what they expected.
        if (atEnd() || s_[pos_] != '<' || startsWith("</")) return false;
        ++pos_;
        size_t start = pos_;
        while (!atEnd() && isNameChar(s_[pos_])) ++pos_;
        if (pos_ == start) return false;
        name.assign(s_.substr(start, pos_ - start));
        // Attributes are skipped; quoted values may hold '>'.
        char quote = 0;
        while (!atEnd()) {
            char c = s_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // A slash right before the closing bracket marks an element without a body, as in
                // <true/>; the caller must not look for a close tag then.
                selfClosing = pos_ > start && s_[pos_ - 1] == '/';
                ++pos_;
                return true;
            }
            ++pos_;
        }
        return false;
    }

    bool readCloseTag(const std::string& name) {
        skipSpace();
        if (!startsWith("</")) return fail("expected </" + name + ">");
        pos_ += 2;
        // Compares only as many characters as the name has. For "</dictx>" the prefix matches, and
        // the test for '>' below rejects it.
        if (s_.substr(pos_, name.size()) != name) return fail("mismatched </" + name + ">");
        pos_ += name.size();
        skipSpace();
        if (atEnd() || s_[pos_] != '>') return fail("bad closing tag");
        ++pos_;
        return true;
    }

    // Character data up to the next '<', with entities decoded; comments
    // inside text are skipped. Leaves the cursor on the closing tag.
    bool readText(std::string& out) {
        out.clear();
        while (!atEnd()) {
            // Comments and CDATA must be tested before the plain '<' below, which would otherwise
            // take them for the end of the text.
            if (startsWith("<!--")) {
                skipPast("-->");
                continue;
            }
            if (startsWith("<![CDATA[")) {
                // 9 is the length of the opening mark. The contents are copied as they stand, with
                // no entity decoding.
                size_t from = pos_ + 9;
                size_t at = s_.find("]]>", from);
                if (at == std::string_view::npos) return fail("unterminated CDATA");
                out.append(s_.substr(from, at - from));
                pos_ = at + 3;
                continue;
            }
            char c = s_[pos_];
            // Any other tag ends the text, so a child element here makes the caller's close-tag
            // check fail.
            if (c == '<') return true;
            if (c == '&') {
                if (!readEntity(out)) return false;
                continue;
            }
            out.push_back(c);
            ++pos_;
        }
        return fail("unterminated text");
    }

    bool readEntity(std::string& out) {
        size_t semi = s_.find(';', pos_);
        // Allows at most nine characters between '&' and ';', enough for the longest plain
        // reference, #x10FFFF, which has eight.
        if (semi == std::string_view::npos || semi - pos_ > 10) return fail("bad entity");
        std::string_view e = s_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        if (e == "lt") out.push_back('<');
        else if (e == "gt") out.push_back('>');
        else if (e == "amp") out.push_back('&');
        else if (e == "quot") out.push_back('"');
        else if (e == "apos") out.push_back('\'');
        else if (e.size() >= 2 && e[0] == '#') {
            unsigned code = 0;
            std::from_chars_result r;
            if (e[1] == 'x' || e[1] == 'X') r = std::from_chars(e.data() + 2, e.data() + e.size(), code, 16);
            else r = std::from_chars(e.data() + 1, e.data() + e.size(), code, 10);
            // The whole reference must be digits, so "&#12a;" is refused because conversion stops
            // at the 'a'. Zero and values above the Unicode range are refused as well.
            if (r.ec != std::errc() || r.ptr != e.data() + e.size() || code == 0 || code > 0x10FFFF)
                return fail("bad character reference");
            appendUtf8(out, code);
        } else {
            return fail("unknown entity");
        }
        return true;
    }

    // Encodes one code point in one to four bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
    // AC.
    static void appendUtf8(std::string& out, unsigned c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }

    static bool parseNumber(std::string_view t, double& out) {
        while (!t.empty() && std::strchr(" \t\r\n", t.front())) t.remove_prefix(1);
        while (!t.empty() && std::strchr(" \t\r\n", t.back())) t.remove_suffix(1);
        // readDecimal knows only a minus sign, following from_chars, so a leading plus is dropped
        // here.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        // readDecimal looks at the first character straight away and needs text that is not empty.
        if (t.empty()) return false;
        return readDecimal(t, out);
    }

    // The syntax of std::from_chars for floating point (its general format:
    // [-] digits [. digits] [e [+-] digits], inf, infinity, nan, nan(...)),
    // read without the global locale: libc++ has no floating from_chars, and
    // strtod takes its decimal point from LC_NUMERIC. The conversion itself is
    // the classic locale's, so 0.1 rounds as the C library rounds it.
    static bool readDecimal(std::string_view t, double& out) {
        const bool negative = t.front() == '-';
        std::string_view body = negative ? t.substr(1) : t;
        auto lower = [](std::string_view s) {
            std::string l(s);
            for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
            return l;
        };
        // Takes nine characters, one more than "infinity" has, so a longer word such as
        // "infinityx" does not match.
        const std::string word = lower(body.substr(0, 9));
        if (word == "inf" || word == "infinity") {
            // Infinity and NaN are accepted as syntax here; parseParticleDefinition refuses them
            // with a message that names the key.
            out = negative ? -HUGE_VAL : HUGE_VAL;
            return true;
        }
        if (word.rfind("nan", 0) == 0) {
            std::string_view rest = body.substr(3);
            const bool bare = rest.empty();
            const bool payload = rest.size() >= 2 && rest.front() == '(' && rest.back() == ')' &&
                std::all_of(rest.begin() + 1, rest.end() - 1,
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
            if (!bare && !payload) return false;
            out = negative ? -std::nan("") : std::nan("");
            return true;
        }
        size_t i = 0, digits = 0;
        auto skipDigits = [&] {
            while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
        };
        skipDigits();
        if (i < body.size() && body[i] == '.') ++i, skipDigits();
        // Needs a digit on at least one side of the point: ".5" and "5." pass, "." does not.
        if (digits == 0) return false;
        if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
            ++i;
            if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
            const size_t before = digits;
            skipDigits();
            // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
            if (digits == before) return false;
        }
        // The whole text must be used up; "12px" stops at the 'p' and fails. The stream below
        // would read 12 and leave the rest unnoticed.
        if (i != body.size()) return false;
        std::istringstream in{std::string(t)};
        in.imbue(std::locale::classic());
        double value = 0;
        in >> value;  // fails on a value out of the double range
        if (in.fail() || !std::isfinite(value)) return false;
        out = value;
        return true;
    }

    // Reads the body of a <dict> after its open tag, through its close tag.
    // out == nullptr skips the contents (a nested dict).
    bool readDict(PlistDict* out, int depth) {
        // Limits the recursion through readValue, so deeply nested input cannot exhaust the stack.
        if (depth > ParticleDefinition::kMaxDepth) return fail("nesting too deep");
        std::string key, name, text;
        for (;;) {
            skipMisc();
            if (atEnd()) return fail("unterminated dict");
            if (startsWith("</")) return readCloseTag("dict");
            bool selfClosing = false;
            // Keys and values must alternate, and a value without its key ends the parse here.
            if (!readOpenTag(name, selfClosing) || name != "key" || selfClosing) return fail("expected <key>");
            if (!readText(key) || !readCloseTag("key")) return fail("bad <key>");
            skipMisc();
            if (!readOpenTag(name, selfClosing)) return fail("key '" + key + "' has no value");
            PlistValue value;
            bool keep = true;
            if (!readValue(name, selfClosing, value, keep, depth)) return false;
            // A repeated key takes its latest kept value. Contents of a skipped dict are still
            // parsed in full, so a bad number inside one fails the file.
            if (out && keep) (*out)[key] = std::move(value);
        }
    }

    bool readArray(int depth) {
        if (depth > ParticleDefinition::kMaxDepth) return fail("nesting too deep");
        std::string name;
        for (;;) {
            skipMisc();
            if (atEnd()) return fail("unterminated array");
            if (startsWith("</")) return readCloseTag("array");
            bool selfClosing = false;
            if (!readOpenTag(name, selfClosing)) return fail("bad array element");
            PlistValue ignored;
            // Elements are read only to move the cursor past them; neither the value nor the flag
            // is used afterwards.
            bool keep = false;
            if (!readValue(name, selfClosing, ignored, keep, depth)) return false;
        }
    }

    bool readValue(const std::string& name, bool selfClosing, PlistValue& value, bool& keep, int depth) {
        if (name == "true" || name == "false") {
            value.type = PlistValue::Type::Bool;
            value.number = name == "true" ? 1 : 0;
            // Accepts both <true/> and <true></true>.
            return selfClosing || readCloseTag(name);
        }
        if (name == "dict" || name == "array") {
            keep = false;  // nested containers carry nothing a flat definition uses
            if (selfClosing) return true;
            return name == "dict" ? readDict(nullptr, depth + 1) : readArray(depth + 1);
        }
        std::string text;
        // A self-closing element leaves the text empty: that is a valid empty string, but a bad
        // number for <real/> or <integer/>.
        if (!selfClosing && (!readText(text) || !readCloseTag(name))) return false;
        if (name == "real" || name == "integer") {
            value.type = PlistValue::Type::Number;
            // Only the first 40 bytes are quoted, which keeps the log line short.
            if (!parseNumber(text, value.number)) return fail("bad number '" + text.substr(0, 40) + "'");
            return true;
        }
        if (name == "string") {
            value.type = PlistValue::Type::String;
            value.text = std::move(text);
            return true;
        }
        // <data>, <date> and anything unknown carry nothing we use.
        keep = false;
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string* error_;
};

struct DefinitionBuilder {
    const PlistDict& dict;
    std::string* error;

    const PlistValue* find(const char* key) const {
        auto it = dict.find(key);
        return it == dict.end() ? nullptr : &it->second;
    }
    float num(const char* key, float fallback, float lo, float hi) const {
        const PlistValue* v = find(key);
        // A string counts as missing and gives the fallback, even if it holds digits. A bool
        // passes as 0 or 1.
        if (!v || v->type == PlistValue::Type::String) return fallback;
        // Out-of-range numbers are pulled to the nearest bound rather than refused: a colour part
        // of 1.5 becomes 1.
        return float(std::clamp(v->number, double(lo), double(hi)));
    }
    float num2(const char* key, const char* alt, float fallback, float lo, float hi) const {
        // The first spelling wins whenever it is present, even if it holds a string; the second is
        // not consulted then.
        return find(key) ? num(key, fallback, lo, hi) : num(alt, fallback, lo, hi);
    }
    ParticleColor color(const char* prefix, ParticleColor fallback) const {
        auto part = [&](const char* channel, float f) {
            // Joins prefix and channel into the key, so "startColor" and "Red" look up
            // startColorRed.
            std::string key = std::string(prefix) + channel;
            return num(key.c_str(), f, 0, 1);
        };
        return {part("Red", fallback.r), part("Green", fallback.g), part("Blue", fallback.b), part("Alpha", fallback.a)};
    }
};

// Bounds that keep every later computation finite and the system usable.
constexpr float kBig = 1.0e6f;

}  // namespace

BlendMode ParticleDefinition::blendMode() const {
    constexpr int kOne = 1, kSrcAlpha = 770, kOneMinusSrcAlpha = 771, kZero = 0;
    // Tested first and without regard to the source factor, so source 770 with destination 1 is
    // additive. Pairs that match none of these tests fall back to ordinary alpha blending.
    if (blendDestination == kOne) return BlendMode::Additive;
    if (blendSource == kOne && blendDestination == kOneMinusSrcAlpha) return BlendMode::Premultiplied;
    if (blendSource == kOne && blendDestination == kZero) return BlendMode::None;
    (void)kSrcAlpha;
    return BlendMode::Alpha;
}

bool parsePlistDict(std::string_view xml, PlistDict& out, std::string* error) {
    out.clear();
    PlistReader reader(xml, error);
    if (!reader.readDocument(out)) {
        // Drops the entries read before the failure, so the caller never sees half a dict.
        out.clear();
        return false;
    }
    return true;
}

ParticleDefinition parseParticleDefinition(std::string_view xml, std::string* error) {
    ParticleDefinition def;
    std::string localError;
    // Lets the code below write messages without testing for null when the caller wants none.
    std::string* err = error ? error : &localError;
    err->clear();
    PlistDict dict;
    if (!parsePlistDict(xml, dict, err)) return def;

    // Covers every numeric key, even those not read below. It has to run before the builder, since
    // clamping would turn infinity into a bound and let NaN through.
    for (const auto& [key, value] : dict) {
        if (value.type == PlistValue::Type::Number && !std::isfinite(value.number)) {
            *err = "value of '" + key + "' is not a finite number";
            return def;
        }
    }
    DefinitionBuilder b{dict, err};
    const PlistValue* maxValue = b.find("maxParticles");
    if (!maxValue || maxValue->type == PlistValue::Type::String) {
        *err = "maxParticles missing";
        return def;
    }
    if (maxValue->number < 0 || maxValue->number > double(ParticleDefinition::kMaxParticles)) {
        *err = "maxParticles " + std::to_string(maxValue->number) + " outside 0.." +
               std::to_string(ParticleDefinition::kMaxParticles);
        return def;
    }
    // Fractions are cut off, so 12.9 gives 12. Zero is allowed and gives a pool without room.
    def.maxParticles = unsigned(maxValue->number);

    float type = b.num("emitterType", 0, -kBig, kBig);
    // Fractions such as 0.5 are refused rather than rounded; a missing key or a string falls back
    // to 0, the gravity mode.
    if (type != 0 && type != 1) {
        *err = "emitterType must be 0 or 1";
        return def;
    }
    def.emitterType = type == 1 ? ParticleDefinition::EmitterType::Radial : ParticleDefinition::EmitterType::Gravity;

    def.duration = b.num("duration", -1, -kBig, kBig);
    // Folds all negative durations into the single value -1, which stands for endless.
    if (def.duration < 0) def.duration = -1;
    def.life = b.num("particleLifespan", 1, 0, kBig);
    def.lifeVar = b.num("particleLifespanVariance", 0, 0, kBig);
    def.angle = b.num("angle", 90, -kBig, kBig);
    def.angleVar = b.num("angleVariance", 0, 0, kBig);
    def.sourcePosVar = Point(b.num("sourcePositionVariancex", 0, 0, kBig), b.num("sourcePositionVariancey", 0, 0, kBig));
    def.startSpin = b.num("rotationStart", 0, -kBig, kBig);
    def.startSpinVar = b.num("rotationStartVariance", 0, 0, kBig);
    def.endSpin = b.num("rotationEnd", 0, -kBig, kBig);
    def.endSpinVar = b.num("rotationEndVariance", 0, 0, kBig);
    def.startSize = b.num("startParticleSize", 10, 0, 1.0e4f);
    def.startSizeVar = b.num("startParticleSizeVariance", 0, 0, 1.0e4f);
    def.endSize = b.num("finishParticleSize", -1, -1, 1.0e4f);
    // Any negative size becomes -1, the mark for keeping the starting size; -0.5 passes the clamp
    // and is folded here.
    if (def.endSize < 0) def.endSize = -1;
    def.endSizeVar = b.num("finishParticleSizeVariance", 0, 0, 1.0e4f);
    def.startColor = b.color("startColor", {1, 1, 1, 1});
    def.startColorVar = b.color("startColorVariance", {0, 0, 0, 0});
    def.endColor = b.color("finishColor", {1, 1, 1, 0});
    def.endColorVar = b.color("finishColorVariance", {0, 0, 0, 0});
    def.blendSource = int(b.num("blendFuncSource", 770, 0, 1.0e5f));
    def.blendDestination = int(b.num("blendFuncDestination", 771, 0, 1.0e5f));
    if (const PlistValue* t = b.find("textureFileName"); t && t->type == PlistValue::Type::String) {
        // Cuts the name at 1024 bytes, which bounds what is passed on as a file name.
        def.textureFileName = t->text.substr(0, 1024);
    }
    if (const PlistValue* a = b.find("autoRemoveOnFinish")) def.autoRemoveOnFinish = a->number != 0;

    def.speed = b.num("speed", 0, -kBig, kBig);
    def.speedVar = b.num("speedVariance", 0, 0, kBig);
    def.gravity = Point(b.num("gravityx", 0, -kBig, kBig), b.num("gravityy", 0, -kBig, kBig));
    def.radialAccel = b.num("radialAcceleration", 0, -kBig, kBig);
    def.radialAccelVar = b.num2("radialAccelVariance", "radialAccelerationVariance", 0, 0, kBig);
    def.tangentialAccel = b.num("tangentialAcceleration", 0, -kBig, kBig);
    def.tangentialAccelVar = b.num2("tangentialAccelVariance", "tangentialAccelerationVariance", 0, 0, kBig);
    def.maxRadius = b.num("maxRadius", 0, 0, kBig);
    def.maxRadiusVar = b.num("maxRadiusVariance", 0, 0, kBig);
    def.minRadius = b.num("minRadius", 0, 0, kBig);
    def.rotatePerSecond = b.num("rotatePerSecond", 0, -kBig, kBig);
    def.rotatePerSecondVar = b.num("rotatePerSecondVariance", 0, 0, kBig);

    if (const PlistValue* rate = b.find("emissionRate"); rate && rate->type != PlistValue::Type::String) {
        // A negative rate fails the file instead of being clamped, while 0 is accepted and emits
        // nothing.
        if (rate->number < 0) {
            *err = "emissionRate is negative";
            return def;
        }
        def.emissionRate = float(std::min(rate->number, double(kBig)));
    } else {
        // Keeps the pool full: one particle replaced as each one dies.
        def.emissionRate = def.life > 0 ? std::min(float(def.maxParticles) / def.life, kBig) : kBig;
    }
    // Set only once all checks have passed; the early returns above hand back a partly filled
    // definition without this mark.
    def.valid = true;
    return def;
}

ParticleDefinition loadParticleDefinition(const std::string& fileName) {
    auto reject = [&](const std::string& why) {
        Log::write(kBadInputSeverity, kEngineTag, "particle file %s: %s", fileName.c_str(), why.c_str());
        // Returns a fresh default, so no partly filled fields reach the caller.
        return ParticleDefinition{};
    };
    std::vector<uint8_t> bytes;
    if (!FileUtils::readAsset(fileName, bytes)) return reject("missing file");
    // Checked before the bytes are copied into a string; the reader tests the same limit again for
    // text that does not come through here.
    if (bytes.size() > ParticleDefinition::kMaxFileBytes) return reject("file larger than 1 MB");
    const std::string text(bytes.begin(), bytes.end());

    std::string error;
    ParticleDefinition def = parseParticleDefinition(text, &error);
    if (!def.valid) return reject(error);
    return def;
}

}  // namespace engine
