/*
 * Scans JSON text once and stops at the first key that occurs twice in the same object, giving its
 * path. It works on the text because a parsed QJsonObject holds just one value per key. find keeps
 * a stack of open objects and arrays and a state for what must come next; readString steps over
 * strings and decodes keys, and pathOf builds the path from the stack. Malformed text also gives
 * false, so false does not mean that the text is valid.
 */
#include "cli/JsonDuplicates.h"

#include <QSet>
#include <vector>

namespace {

// One open object or array. keys serves the comparison, while key and index record the position
// for pathOf.
struct Frame {
    bool object = false;
    QSet<QString> keys;
    QString key;     // the object's current key
    int index = 0;   // the array's current element
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the string starting at text[*i] == '"' and leaves *i after its closing quote. With
// out, the string is decoded into it as UTF-16 code units, the way QJsonDocument keeps keys.
bool readString(const QByteArray& text, int* i, QString* out)
{
    const int n = text.size();
    int at = *i + 1;
    int run = at;   // start of the bytes not yet decoded
    // Decodes the plain bytes from run up to an escape or the closing quote in one go, so a
    // character of several bytes is not split.
    auto flush = [&](int to) {
        if (out && to > run)
            out->append(QString::fromUtf8(text.constData() + run, to - run));
    };
    while (at < n) {
        const char c = text.at(at);
        if (c == '"') {
            flush(at);
            *i = at + 1;
            return true;
        }
        if (c != '\\') {
            ++at;
            continue;
        }
        flush(at);
        if (at + 1 >= n)
            return false;
        const char e = text.at(at + 1);
        at += 2;
        if (e == 'u') {
            // All four hex digits must lie within the text before they are read.
            if (at + 4 > n)
                return false;
            int unit = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = hexDigit(text.at(at + k));
                if (d < 0)
                    return false;
                unit = unit * 16 + d;
            }
            at += 4;
            // A character outside the 16-bit range comes as two such escapes, and the two units
            // appended in turn form its surrogate pair.
            if (out)
                out->append(QChar(ushort(unit)));
        } else if (out) {
            switch (e) {
            case 'b': out->append(QLatin1Char('\b')); break;
            case 'f': out->append(QLatin1Char('\f')); break;
            case 'n': out->append(QLatin1Char('\n')); break;
            case 'r': out->append(QLatin1Char('\r')); break;
            case 't': out->append(QLatin1Char('\t')); break;
            // Quote, backslash and slash stand for themselves. An unknown escape letter is taken
            // the same way and not refused.
            default: out->append(QLatin1Char(e)); break;
            }
        }
        run = at;
    }
    return false;
}

// An empty key is shown as "" so that the path names it.
QString shown(const QString& key)
{
    return key.isEmpty() ? QStringLiteral("\"\"") : key;
}

// For {"a":[{"b":1,"b":2}]} the outer object gives "a", the array "[0]" and the passed key ".b",
// so the path is "a[0].b".
QString pathOf(const std::vector<Frame>& stack, const QString& key)
{
    QString path;
    for (const Frame& f : stack) {
        // The innermost frame is left out because its key field still holds the key before the
        // repeated one, which comes in as an argument.
        if (&f == &stack.back())
            break;
        if (f.object)
            path = path.isEmpty() ? shown(f.key) : path + QLatin1Char('.') + shown(f.key);
        else
            path += QStringLiteral("[%1]").arg(f.index);
    }
    return path.isEmpty() ? shown(key) : path + QLatin1Char('.') + shown(key);
}

} // namespace

bool JsonDuplicates::find(const QByteArray& text, QString* path)
{
    // Value expects a value, Key a quoted key with its colon, and After a comma or the close of
    // the innermost container.
    enum class Want { Value, Key, After };
    std::vector<Frame> stack;
    Want want = Want::Value;
    const int n = text.size();
    int i = 0;
    for (;;) {
        while (i < n && isSpace(text.at(i)))
            ++i;
        // A complete text ends here too, once its outermost value has been passed.
        if (i >= n)
            return false;
        const char c = text.at(i);
        if (want == Want::Key) {
            QString key;
            if (c != '"' || !readString(text, &i, &key))
                return false;
            // Key is set only while an object is on top of the stack, so back() exists and is that
            // object.
            Frame& f = stack.back();
            if (f.keys.contains(key)) {
                *path = pathOf(stack, key);
                return true;
            }
            f.keys.insert(key);
            f.key = key;
            while (i < n && isSpace(text.at(i)))
                ++i;
            if (i >= n || text.at(i) != ':')
                return false;
            ++i;
            want = Want::Value;
        } else if (want == Want::Value) {
            if (c == '{' || c == '[') {
                Frame f;
                f.object = c == '{';
                stack.push_back(f);
                ++i;
                // An empty container is closed here, since the Key state would take its brace for
                // a malformed key. f is a copy and stays valid after the pop.
                while (i < n && isSpace(text.at(i)))
                    ++i;
                if (i < n && text.at(i) == (f.object ? '}' : ']')) {
                    ++i;
                    stack.pop_back();
                    want = Want::After;
                } else {
                    want = f.object ? Want::Key : Want::Value;
                }
            } else if (c == '"') {
                // The string is stepped over without decoding, so braces and commas inside it are
                // not taken for structure.
                if (!readString(text, &i, nullptr))
                    return false;
                want = Want::After;
            } else {
                // A number, true, false or null: up to the next delimiter.
                const int start = i;
                while (i < n && !isSpace(text.at(i)) && text.at(i) != ',' && text.at(i) != '}' && text.at(i) != ']')
                    ++i;
                // A delimiter stands where a value is due, as in "[1,]".
                if (i == start)
                    return false;
                want = Want::After;
            }
        } else {
            // Something follows the outermost value.
            if (stack.empty())
                return false;
            Frame& f = stack.back();
            if (c == ',') {
                ++i;
                if (f.object) {
                    want = Want::Key;
                } else {
                    // Counts the elements from 0 for the path.
                    ++f.index;
                    want = Want::Value;
                }
            } else if (c == (f.object ? '}' : ']')) {
                ++i;
                // The state stays After, because the closed container is itself a finished value
                // in its parent.
                stack.pop_back();
            } else {
                return false;
            }
        }
    }
}
