// JNI support: keeps the JavaVM handed over at load, gives each thread its
// JNIEnv (attaching native threads), looks methods up by class, name and
// signature, and reports every attempt to the call observer, when one is
// installed (tests and the hosts' dumps install one; the shipped library keeps
// nothing).
//
// Without a JavaVM (desktop, headless, unit tests) every lookup fails and the
// call is skipped; the attempt is still reported with found = false.
#pragma once

#include <jni.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine::jni {

using Arg = std::variant<std::string, int, bool, long long, double>;  // double for float and double parameters

struct CallRecord {
    std::string className, method, signature;
    std::vector<Arg> args;
    bool found = false;
    bool isStatic = true;
};

void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// The calling thread's env, attaching the thread when needed; nullptr without a VM.
JNIEnv* env();

struct MethodInfo {
    JNIEnv* env = nullptr;
    jclass classId = nullptr;  // local reference; the caller deletes it
    jmethodID methodId = nullptr;
};

// Lookups clear any pending exception and log "Failed to find ... <class>.<name><sig>"
// (tag "JniHelper") when they fail.
bool getStaticMethodInfo(MethodInfo& info, const char* className, const char* name, const char* signature);
bool getMethodInfo(MethodInfo& info, const char* className, const char* name, const char* signature);

// Sees every lookup and whole call as it is attempted, on the calling thread,
// after the lookup. One observer at a time; an empty function removes it. The
// record is built only while an observer is installed.
using CallObserver = std::function<void(const CallRecord&)>;
void setCallObserver(CallObserver observer);

// A value Java returned to the game: an int (an effect id), a boolean (is
// playing), a float (a volume), or an object (getAd's activity), which counts
// only as there or null.
struct ReturnValue {
    enum class Kind { Int, Bool, Float, Object };
    Kind kind = Kind::Int;
    int i = 0;
    bool b = false;  // Bool, and Object: not null
    float f = 0;
};
// Sees each value a Java method returned, on the calling thread, after the
// call (a session record keeps them). `className` is the class's path.
using ReturnObserver = void (*)(const char* className, const char* method, const ReturnValue& value);
void setReturnObserver(ReturnObserver observer);
// Without a Java VM, asked for the value of a call that has a result instead
// of skipping it (a replay gives what the device's Java returned); false:
// no value, the call is skipped as usual. An object it gives is a stand-in
// reference that only ever reaches calls that find no Java either.
using ReturnStandIn = bool (*)(const char* className, const char* method, ReturnValue& value);
void setReturnStandIn(ReturnStandIn standIn);

// The recorder of tests and hosts, on top of the observer: every attempt since
// the last call (or since the program started), oldest first. Defined in
// engine/recorders/Recorders.cpp, which the shipped library does not link.
std::vector<CallRecord> takeRecords();

// Whole calls: lookup, record, build new Java strings for string arguments,
// call, clear a pending exception, delete every local reference. Return false
// when the method was not found (the call was skipped).
bool callStaticVoid(const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
// For methods declared with an object result; the result is discarded.
bool callStaticObjectDiscard(const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
// Returns a new global reference to the result (nullptr when not found or null);
// the caller drops it with deleteGlobal.
jobject callStaticObject(const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
// For methods with a primitive result (the sound classes): the result is
// written only when the call was made and did not throw.
bool callStaticInt(const char* className, const char* name, const char* signature, const std::vector<Arg>& args, int& result);
bool callStaticBool(const char* className, const char* name, const char* signature, const std::vector<Arg>& args, bool& result);
bool callStaticFloat(const char* className, const char* name, const char* signature, const std::vector<Arg>& args, float& result);
bool callVoidMethod(jobject object, const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
void deleteGlobal(jobject object);

// UTF-8 text of a Java string; "" for null. Never throws or crashes on odd text.
std::string toUtf8(JNIEnv* env, jstring text);

// EngineHelper.nativeSetWritablePath: where the stored settings and the share
// picture go (the shell's getFilesDir()). An absent, relative or unwritable
// directory is refused with one line, and progress stays in memory until a
// usable one is given. Runs on the engine thread: at once there, else handed
// over to the next frame, where only the last directory given is taken.
void setWritablePath(const std::optional<std::string>& dir);

}  // namespace engine::jni
