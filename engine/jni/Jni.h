// JNI support: keeps the JavaVM handed over at load, gives each thread its
// JNIEnv (attaching native threads), looks methods up by class, name and
// signature, and records every attempt (for tests and the host's dump).
//
// Without a JavaVM (desktop, headless, unit tests) every lookup fails and the
// call is skipped; the attempt is still recorded with found = false.
#pragma once

#include <jni.h>

#include <string>
#include <variant>
#include <vector>

namespace engine::jni {

using Arg = std::variant<std::string, int, bool, long long>;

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

void record(CallRecord record);
std::vector<CallRecord> takeRecords();  // returns and clears

// Whole calls: lookup, record, build new Java strings for string arguments,
// call, clear a pending exception, delete every local reference. Return false
// when the method was not found (the call was skipped).
bool callStaticVoid(const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
// For methods declared with an object result; the result is discarded.
bool callStaticObjectDiscard(const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
// Returns a new global reference to the result (nullptr when not found or null);
// the caller drops it with deleteGlobal.
jobject callStaticObject(const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
bool callVoidMethod(jobject object, const char* className, const char* name, const char* signature, const std::vector<Arg>& args = {});
void deleteGlobal(jobject object);

// UTF-8 text of a Java string; "" for null. Never throws or crashes on odd text.
std::string toUtf8(JNIEnv* env, jstring text);

// The engine's own native methods on org/lumo/engine/EngineRenderer (frames,
// touches, back key, pause, resume) are registered by the library that links
// the engine, through these functions; see engine/jni/EngineNatives.cpp.
void registerEngineNatives(JNIEnv* env);

}  // namespace engine::jni
