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

// Turns script text into a list of events and hands them to the window-event handlers one at a
// time. Text is parsed in full into a list of its own before it joins the replay, so a bad token
// leaves the replay as it was. Key waits, key polls and the exit question all draw from the same
// list through NextEvent, so an event taken by one is gone for the others. When a key wait or the
// exit question finds the list used up, the program ends with status 3.
enum class ScriptOp { Char, Key, Click, Move, WheelUp, WheelDown, Shot, Close, Poll, Resize, Wait };

struct ScriptEvent {
    ScriptOp op = ScriptOp::Char;
    int code = 0;  // Char: the byte; Key: the VirtualKey; Click: button 1..3
    // For a Char event the parser has already worked the modifiers into the code; Key passes them
    // on, and Click only tells whether either was held.
    bool ctrl = false;
    bool shift = false;
    // Position for Click and Move, width and height for Resize; Wait keeps its milliseconds in x.
    int x = 0, y = 0;
    std::string file;
};

// The script being replayed: its text, checked whole when it was queued and
// read one event at a time as they are handed over (a script of ten million
// keys costs its text, not a list of events twenty times its size), and
// whether a script was ever given (the pointer is then the script's).
struct ReplayState {
    std::string text;
    size_t next = 0;  // where the next event starts in text
    // Stays true after the last event is used up, so the pointer does not go back to the real
    // mouse.
    bool scriptActive = false;
};

ReplayState replay;

bool SameName(const std::string& a, const char* b) {
    return base::UpperAscii(a) == base::UpperAscii(b);
}

// Blanks at the ends or in a row give no empty words, so a token of blanks alone yields an empty
// list.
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

// Accepts digits only, no sign. Five digits at most keep the sum within int (99999 at worst)
// before the range check. After a failure value may hold a partial number, so callers must not use
// it.
bool ParsePosition(const std::string& word, int& value) {
    if (word.empty() || word.size() > 5) return false;
    value = 0;
    for (char ch : word) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return value <= 65535;
}

// The event a piece of the script gives.
bool Give(const ScriptEvent& ev, ScriptEvent& out, bool& produced) {
    out = ev;
    produced = true;
    return true;
}

// One "{...}" token (the text between the braces) into at most one event
// (produced says whether it gave one).
bool ParseToken(const std::string& token, ScriptEvent& out, bool& produced, std::string& error) {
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
                Give(ev, out, produced);
            }
            return true;
        }
        for (const auto& k : keys) {
            if (!SameName(name, k.name)) continue;
            ev.op = ScriptOp::Key;
            ev.code = k.key;
            return Give(ev, out, produced);
        }
        char letter = name.size() == 1 ? name[0] : 0;
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (ev.ctrl && !ev.shift && letter >= 'A' && letter <= 'Z') {
            ev.op = ScriptOp::Char;
            ev.code = letter - 'A' + 1;
            return Give(ev, out, produced);
        }
        if (!modified && (SameName(name, "WheelUp") || SameName(name, "WheelDown"))) {
            ev.op = SameName(name, "WheelUp") ? ScriptOp::WheelUp : ScriptOp::WheelDown;
            return Give(ev, out, produced);
        }
        if (!modified && SameName(name, "Poll")) {
            ev.op = ScriptOp::Poll;
            return Give(ev, out, produced);
        }
        if (!modified && SameName(name, "Close")) {
            ev.op = ScriptOp::Close;
            return Give(ev, out, produced);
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
        return Give(ev, out, produced);
    }
    if (!modified && SameName(name, "Resize")) {
        if (words.size() != 3 || !ParsePosition(words[1], ev.x) || !ParsePosition(words[2], ev.y) ||
            ev.x < 64 || ev.y < 64 || ev.x > 8192 || ev.y > 8192) {
            error = "bad size in key script token " + shown + " (want two numbers 64..8192)";
            return false;
        }
        ev.op = ScriptOp::Resize;
        return Give(ev, out, produced);
    }
    if (!modified && SameName(name, "Wait")) {
        if (words.size() != 2 || !ParsePosition(words[1], ev.x) || ev.x > 60000) {
            error = "bad time in key script token " + shown + " (want milliseconds 0..60000)";
            return false;
        }
        ev.op = ScriptOp::Wait;
        return Give(ev, out, produced);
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
        return Give(ev, out, produced);
    }
    error = "unknown key script token " + shown;
    return false;
}

// The piece of the script at pos (a character, "{{", a token or a line end)
// into at most one event; pos moves past it.
bool ParseNext(const std::string& text, size_t& pos, ScriptEvent& ev, bool& produced,
               std::string& error) {
    produced = false;
    char ch = text[pos];
    if (ch == '\r' || ch == '\n') {
        pos++;
        return true;
    }
    if (ch == '{') {
        if (pos + 1 < text.size() && text[pos + 1] == '{') {
            ev = ScriptEvent{};
            ev.code = '{';
            produced = true;
            pos += 2;
            return true;
        }
        size_t close = text.find('}', pos + 1);
        size_t lineEnd = text.find_first_of("\r\n", pos + 1);
        if (close == std::string::npos || (lineEnd != std::string::npos && lineEnd < close)) {
            size_t end = lineEnd == std::string::npos ? text.size() : lineEnd;
            std::string rest = text.substr(pos, std::min<size_t>(end - pos, 40));
            error = "unterminated key script token " + rest;
            return false;
        }
        if (!ParseToken(text.substr(pos + 1, close - pos - 1), ev, produced, error)) return false;
        pos = close + 1;
        return true;
    }
    size_t at = pos;
    char32_t c = base::NextCodepoint(text, pos);
    int b = c == 0xFFFD ? -1 : base::Cp1251FromCodepoint(c);
    if (b < 0) {
        error = "key script character \"" + text.substr(at, pos - at) +
                "\" cannot be typed (not in code page 1251)";
        return false;
    }
    ev = ScriptEvent{};
    ev.code = b;
    produced = true;
    return true;
}

// The whole script checked, nothing kept.
bool ParseScript(const std::string& text, std::string& error) {
    ScriptEvent ev;
    bool produced = false;
    for (size_t pos = 0; pos < text.size();)
        if (!ParseNext(text, pos, ev, produced, error)) return false;
    return true;
}

// The event at pos, moving pos past it; false at the end of the script.
bool EventAt(size_t& pos, ScriptEvent& ev) {
    std::string error;  // the text was checked when it was queued
    bool produced = false;
    while (pos < replay.text.size()) {
        if (!ParseNext(replay.text, pos, ev, produced, error)) return false;
        if (produced) return true;
    }
    return false;
}

bool NextEvent(ScriptEvent& ev) {
    if (!EventAt(replay.next, ev)) return false;
    if (replay.next >= replay.text.size()) {  // all consumed: drop the text
        replay.text.clear();
        replay.next = 0;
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
    return ParseScript(text, error);
}

bool QueueKeyScript(const std::string& text, std::string& error) {
    if (!ParseScript(text, error)) return false;
    if (replay.next > 0) {  // what was handed over goes
        replay.text.erase(0, replay.next);
        replay.next = 0;
    }
    replay.text += text;
    replay.scriptActive = true;
    return true;
}

bool ScriptActive() { return replay.scriptActive; }

// Returns at once when a key is already queued. Otherwise it goes through as many events as it
// takes, so moves, screenshots and waits ahead of a key are all carried out in the same call.
void FeedScriptUntilKey() {
    while (KeyQueueCount() == 0) {
        ScriptEvent ev;
        if (!NextEvent(ev)) ScriptEnded();
        ApplyEvent(ev);
    }
}

void FeedScriptAtPoll() {
    size_t peek = replay.next;
    ScriptEvent marker, ev;
    if (!EventAt(peek, marker) || marker.op != ScriptOp::Poll) return;
    NextEvent(marker);
    if (NextEvent(ev)) ApplyEvent(ev);
}

// Takes one event of whatever kind; anything but a typed y or Y counts as no and is lost.
bool ScriptTakeAnswer() {
    ScriptEvent ev;
    if (!NextEvent(ev)) ScriptEnded();
    return ev.op == ScriptOp::Char && (ev.code == 'y' || ev.code == 'Y');
}

void ScriptEnded() {
    std::fprintf(stderr, "pelora: key script ended while the program waits for a key\n");
    // A status other than 0 makes ExitProgram skip the deletion of created record files.
    ExitProgram(3);
}

}  // namespace platform
