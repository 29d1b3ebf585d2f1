// Key scripts: a recorded interaction replayed through the same window events
// a person would cause. Events are handed over only when the program waits
// for a key, so every redraw finishes as it would for someone who waits.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/text.h"
#include "platform/internal.h"
#include "platform/keys.h"

namespace platform {

namespace {

enum class ScriptOp { Char, Key, Click, Move, WheelUp, WheelDown, Shot, Close, Poll, Resize, Wait };

struct ScriptEvent {
    ScriptOp op = ScriptOp::Char;
    int code = 0;  // Char: the byte; Key: the VirtualKey; Click: button 1..3
    bool ctrl = false;
    bool shift = false;
    int x = 0, y = 0;
    std::string file;
};

// The script being replayed: its events, the next one to hand over, and
// whether a script was ever given (the pointer is then the script's).
struct ReplayState {
    std::vector<ScriptEvent> script;
    size_t scriptNext = 0;
    bool scriptActive = false;
};

ReplayState replay;

bool SameName(const std::string& a, const char* b) {
    return base::UpperAscii(a) == base::UpperAscii(b);
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool ParsePosition(const std::string& word, int& value) {
    if (word.empty() || word.size() > 5) return false;
    value = 0;
    for (char ch : word) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return value <= 65535;
}

// One "{...}" token (the text between the braces) into events.
bool ParseToken(const std::string& token, std::vector<ScriptEvent>& out, std::string& error) {
    const std::string shown = "{" + token + "}";
    std::vector<std::string> words = SplitWords(token);
    if (words.empty()) {
        error = "unknown key script token " + shown;
        return false;
    }
    std::string name = words[0];
    ScriptEvent ev;
    for (;;) {
        std::string upper = base::UpperAscii(name);
        if (upper.rfind("CTRL+", 0) == 0 && name.size() > 5) {
            ev.ctrl = true;
            name = name.substr(5);
        } else if (upper.rfind("SHIFT+", 0) == 0 && name.size() > 6) {
            ev.shift = true;
            name = name.substr(6);
        } else {
            break;
        }
    }
    bool modified = ev.ctrl || ev.shift;

    static const struct {
        const char* name;
        int code;
    } typed[] = {{"Enter", kKeyEnter},
                 {"Esc", kKeyEscape},
                 {"Tab", kKeyTab},
                 {"Bksp", kKeyBackspace},
                 {"Space", kKeySpace}};
    static const struct {
        const char* name;
        VirtualKey key;
    } keys[] = {{"Left", VkLeft},   {"Right", VkRight},   {"Up", VkUp},     {"Down", VkDown},
                {"PgUp", VkPageUp}, {"PgDn", VkPageDown}, {"Home", VkHome}, {"End", VkEnd}};
    static const struct {
        const char* name;
        int button;
    } clicks[] = {{"Click", 1}, {"RClick", 2}, {"MClick", 3}};

    if (words.size() == 1) {
        for (const auto& t : typed) {
            if (!SameName(name, t.name)) continue;
            int code = TypedCharOfKey(t.code, ev.ctrl);
            if (code >= 0) {
                ev.op = ScriptOp::Char;
                ev.code = code;
                out.push_back(ev);
            }
            return true;
        }
        for (const auto& k : keys) {
            if (!SameName(name, k.name)) continue;
            ev.op = ScriptOp::Key;
            ev.code = k.key;
            out.push_back(ev);
            return true;
        }
        char letter = name.size() == 1 ? name[0] : 0;
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (ev.ctrl && !ev.shift && letter >= 'A' && letter <= 'Z') {
            ev.op = ScriptOp::Char;
            ev.code = letter - 'A' + 1;
            out.push_back(ev);
            return true;
        }
        if (!modified && (SameName(name, "WheelUp") || SameName(name, "WheelDown"))) {
            ev.op = SameName(name, "WheelUp") ? ScriptOp::WheelUp : ScriptOp::WheelDown;
            out.push_back(ev);
            return true;
        }
        if (!modified && SameName(name, "Poll")) {
            ev.op = ScriptOp::Poll;
            out.push_back(ev);
            return true;
        }
        if (!modified && SameName(name, "Close")) {
            ev.op = ScriptOp::Close;
            out.push_back(ev);
            return true;
        }
    }
    if (!modified && SameName(name, "Shot")) {
        size_t start = token.find_first_not_of(" \t");
        start = token.find_first_of(" \t", start);
        size_t first = start == std::string::npos ? start : token.find_first_not_of(" \t", start);
        if (first == std::string::npos) {
            error = "key script token " + shown + " needs a file name";
            return false;
        }
        size_t last = token.find_last_not_of(" \t");
        ev.op = ScriptOp::Shot;
        ev.file = token.substr(first, last - first + 1);
        out.push_back(ev);
        return true;
    }
    if (!modified && SameName(name, "Resize")) {
        if (words.size() != 3 || !ParsePosition(words[1], ev.x) || !ParsePosition(words[2], ev.y) ||
            ev.x < 64 || ev.y < 64 || ev.x > 8192 || ev.y > 8192) {
            error = "bad size in key script token " + shown + " (want two numbers 64..8192)";
            return false;
        }
        ev.op = ScriptOp::Resize;
        out.push_back(ev);
        return true;
    }
    if (!modified && SameName(name, "Wait")) {
        if (words.size() != 2 || !ParsePosition(words[1], ev.x) || ev.x > 60000) {
            error = "bad time in key script token " + shown + " (want milliseconds 0..60000)";
            return false;
        }
        ev.op = ScriptOp::Wait;
        out.push_back(ev);
        return true;
    }
    bool isMove = !modified && SameName(name, "Move");
    for (const auto& c : clicks) {
        if (!isMove && !SameName(name, c.name)) continue;
        if (words.size() != 3 || !ParsePosition(words[1], ev.x) || !ParsePosition(words[2], ev.y)) {
            error = "bad position in key script token " + shown + " (want two numbers 0..65535)";
            return false;
        }
        ev.op = isMove ? ScriptOp::Move : ScriptOp::Click;
        ev.code = c.button;
        out.push_back(ev);
        return true;
    }
    error = "unknown key script token " + shown;
    return false;
}

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    size_t pos = 0;
    while (pos < text.size()) {
        char ch = text[pos];
        if (ch == '\r' || ch == '\n') {
            pos++;
            continue;
        }
        if (ch == '{') {
            if (pos + 1 < text.size() && text[pos + 1] == '{') {
                ScriptEvent ev;
                ev.code = '{';
                out.push_back(ev);
                pos += 2;
                continue;
            }
            size_t close = text.find('}', pos + 1);
            size_t lineEnd = text.find_first_of("\r\n", pos + 1);
            if (close == std::string::npos || (lineEnd != std::string::npos && lineEnd < close)) {
                size_t end = lineEnd == std::string::npos ? text.size() : lineEnd;
                std::string rest = text.substr(pos, std::min<size_t>(end - pos, 40));
                error = "unterminated key script token " + rest;
                return false;
            }
            if (!ParseToken(text.substr(pos + 1, close - pos - 1), out, error)) return false;
            pos = close + 1;
            continue;
        }
        size_t at = pos;
        char32_t c = base::NextCodepoint(text, pos);
        int b = c == 0xFFFD ? -1 : base::Cp1251FromCodepoint(c);
        if (b < 0) {
            error = "key script character \"" + text.substr(at, pos - at) +
                    "\" cannot be typed (not in code page 1251)";
            return false;
        }
        ScriptEvent ev;
        ev.code = b;
        out.push_back(ev);
    }
    return true;
}

bool NextEvent(ScriptEvent& ev) {
    if (replay.scriptNext >= replay.script.size()) return false;
    ev = replay.script[replay.scriptNext++];
    if (replay.scriptNext == replay.script.size()) {  // all consumed: drop them
        replay.script.clear();
        replay.scriptNext = 0;
    }
    return true;
}

void ApplyEvent(const ScriptEvent& ev) {
    switch (ev.op) {
        case ScriptOp::Char:
            OnChar(static_cast<uint8_t>(ev.code));
            break;
        case ScriptOp::Key:
            OnKeyDown(static_cast<VirtualKey>(ev.code), ev.ctrl, ev.shift);
            break;
        case ScriptOp::Click:
            OnMouseButton(ev.code, ev.x, ev.y, !ev.ctrl && !ev.shift);
            break;
        case ScriptOp::Move:
            OnMouseMove(ev.x, ev.y);
            break;
        case ScriptOp::WheelUp:
            OnMouseWheel(120);
            break;
        case ScriptOp::WheelDown:
            OnMouseWheel(-120);
            break;
        case ScriptOp::Shot: {
            std::string error;
            if (!SavePng(ev.file, error))
                std::fprintf(stderr, "pelora: cannot write screenshot %s: %s\n", ev.file.c_str(),
                             error.c_str());
            break;
        }
        case ScriptOp::Close:
            if (ScriptTakeAnswer()) ExitProgram(0);
            break;
        case ScriptOp::Poll:  // met by a key wait: the event after it goes to the wait
            break;
        case ScriptOp::Resize:
            ActiveBackend().resizeWindow(ev.x, ev.y);
            break;
        case ScriptOp::Wait:  // the window system's events go on meanwhile
            ActiveBackend().wait(ev.x);
            break;
    }
}

}  // namespace

bool CheckKeyScript(const std::string& text, std::string& error) {
    std::vector<ScriptEvent> events;
    return ParseScript(text, events, error);
}

bool QueueKeyScript(const std::string& text, std::string& error) {
    std::vector<ScriptEvent> events;
    if (!ParseScript(text, events, error)) return false;
    replay.script.insert(replay.script.end(), events.begin(), events.end());
    replay.scriptActive = true;
    return true;
}

bool ScriptActive() { return replay.scriptActive; }

void FeedScriptUntilKey() {
    while (KeyQueueCount() == 0) {
        ScriptEvent ev;
        if (!NextEvent(ev)) ScriptEnded();
        ApplyEvent(ev);
    }
}

void FeedScriptAtPoll() {
    if (replay.scriptNext >= replay.script.size() ||
        replay.script[replay.scriptNext].op != ScriptOp::Poll)
        return;
    ScriptEvent marker, ev;
    NextEvent(marker);
    if (NextEvent(ev)) ApplyEvent(ev);
}

bool ScriptTakeAnswer() {
    ScriptEvent ev;
    if (!NextEvent(ev)) ScriptEnded();
    return ev.op == ScriptOp::Char && (ev.code == 'y' || ev.code == 'Y');
}

void ScriptEnded() {
    std::fprintf(stderr, "pelora: key script ended while the program waits for a key\n");
    ExitProgram(3);
}

}  // namespace platform
