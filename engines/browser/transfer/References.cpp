// References to engine objects: one table, holds counted per reference; the wrapper
// types the caller registered; the texts and command lines handed across.
#include <algorithm>
#include <cstring>

#include "Engine.h"

namespace lvb {

// ---- texts ----

int CopyText(const std::string& text, char* buffer, int size) {
    // The result counts the terminator and does not depend on the buffer, so a caller can ask with
    // a null buffer first and allocate after. "abc" returns 4; with a size of 3 the buffer gets
    // "ab" and the result is still 4. An empty text returns 0, not 1.
    if (text.empty()) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    int needed = static_cast<int>(text.size()) + 1;
    if (buffer && size > 0) {
        int n = std::min(size - 1, static_cast<int>(text.size()));
        memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return needed;
}

// ---- references ----

namespace {
// An entry in the table has at least one hold; ReleaseReference erases it when the count reaches
// zero.
struct Entry {
    std::shared_ptr<EngineObject> object;
    int holds;
};
std::mutex g_referenceLock;
// Never destroyed: what the caller still holds must not be torn down while the process ends.
std::map<uint32_t, Entry>& g_references = *new std::map<uint32_t, Entry>;
// Incremented before use, so the first reference is 0x1001. 0 stands for no object.
uint32_t g_nextReference = 0x1000;
std::mutex g_typeLock;
std::map<int, const void*> g_types;
}  // namespace

// The new reference starts with one hold, which belongs to the caller. Registering the same object
// twice gives two references, each with its own count.
uint32_t NewReference(std::shared_ptr<EngineObject> object) {
    if (!object) return 0;
    std::lock_guard<std::mutex> guard(g_referenceLock);
    uint32_t reference = ++g_nextReference;
    g_references[reference] = Entry{std::move(object), 1};
    return reference;
}

// The returned pointer shares ownership, so the object outlives a release on another thread while
// the caller still works with it.
std::shared_ptr<EngineObject> LookUp(uint32_t reference) {
    std::lock_guard<std::mutex> guard(g_referenceLock);
    auto it = g_references.find(reference);
    return it == g_references.end() ? nullptr : it->second.object;
}

int ReleaseReference(uint32_t reference) {
    // Declared before guard because locals are destroyed in reverse order: the mutex is free again
    // when the object's destructor runs, which may then use this table without deadlock.
    std::shared_ptr<EngineObject> last;  // destroyed outside the lock
    std::lock_guard<std::mutex> guard(g_referenceLock);
    auto it = g_references.find(reference);
    if (it == g_references.end()) return 0;
    if (--it->second.holds == 0) {
        last = std::move(it->second.object);
        g_references.erase(it);
    }
    return 1;
}

int AddReference(uint32_t reference) {
    std::lock_guard<std::mutex> guard(g_referenceLock);
    auto it = g_references.find(reference);
    if (it == g_references.end()) return 0;
    ++it->second.holds;
    return 1;
}

// Without a wrapper no reference is made, as nobody could release it. A null object sets the
// wrapper's reference to 0.
void HandOut(lvb_object* wrapper, std::shared_ptr<EngineObject> object) {
    if (wrapper) wrapper->reference = NewReference(std::move(object));
}

void RegisterWrapperType(int classNumber, const void* type) {
    std::lock_guard<std::mutex> guard(g_typeLock);
    g_types[classNumber] = type;
}

const void* WrapperTypeOf(int classNumber) {
    std::lock_guard<std::mutex> guard(g_typeLock);
    auto it = g_types.find(classNumber);
    return it == g_types.end() ? nullptr : it->second;
}

// ---- command line ----

static std::string SwitchName(const std::string& name) {
    // "--lang" and "lang" both become "lang"; a name of dashes alone becomes empty, which Add()
    // ignores.
    size_t start = name.find_first_not_of('-');
    return start == std::string::npos ? std::string() : name.substr(start);
}

std::string CommandLine::Text() {
    std::lock_guard<std::mutex> guard(lock);
    std::string text = program;
    for (auto& [name, value] : switches) text += " --" + name + (value.empty() ? "" : "=" + value);
    return text;
}

bool CommandLine::Has(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    std::string wanted = SwitchName(name);
    for (auto& s : switches) if (s.first == wanted) return true;
    return false;
}

// The first match wins, so a second Add() of a name does not change the result. An absent switch
// and one without a value both give ""; Has() tells them apart.
std::string CommandLine::Value(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    std::string wanted = SwitchName(name);
    for (auto& s : switches) if (s.first == wanted) return s.second;
    return {};
}

void CommandLine::Add(const std::string& name, const std::string& value) {
    std::string clean = SwitchName(name);
    if (clean.empty()) return;
    std::lock_guard<std::mutex> guard(lock);
    switches.emplace_back(clean, value);
}

}  // namespace lvb
