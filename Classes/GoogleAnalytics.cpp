/*
 * Turns each typed analytics call into a JNI method name, a signature string and an argument list,
 * and hands all three to one helper that makes the static Java call. Signature and arguments must
 * agree in number, order and type. Callers get no result back, so a failed call shows up only as a
 * debug line.
 */
#include "GoogleAnalytics.h"

#include "JavaClasses.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"

namespace {

using engine::jni::Arg;

void logDebug(const char* text) {
    engine::Log::write(engine::LogPriority::Debug, GoogleAnalytics::kLogTag, "%s", text);
}

// One static void call on the analytics class. The whole-call helper creates
// the Java strings in argument order and deletes them, then the class, after
// the call.
void callAnalytics(const char* method, const char* signature, const std::vector<Arg>& args) {
    if (!engine::jni::callStaticVoid(java::kAnalytics, method, signature, args)) {
        engine::Log::write(engine::LogPriority::Debug, GoogleAnalytics::kLogTag, "Failed to find static method of %s",
                           method);
    }
}

}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) {
    callAnalytics("setTrackerWithTrackingId", "(Ljava/lang/String;)V", {id});
}

void GoogleAnalytics::sendScreen(const std::string& name) {
    logDebug("called");
    callAnalytics("sendScreen", "(Ljava/lang/String;)V", {name});
}

void GoogleAnalytics::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                                long value) {
    // The signature ends in I, a 32-bit Java int, while long has 64 bits on 64-bit Android. The
    // cast keeps the argument in step with the signature.
    callAnalytics("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                  {category, action, label, static_cast<int>(value)});
}

void GoogleAnalytics::setCustomDimension(int index, const std::string& value) {
    callAnalytics("setCustomDimension", "(ILjava/lang/String;)V", {index, value});
}

void GoogleAnalytics::setTrackUncaughtExceptions(bool on) {
    callAnalytics("setTrackUncaughtExceptions", "(Z)V", {on});
}

void GoogleAnalytics::setDispatchInterval(int seconds) {
    callAnalytics("setDispatchInterval", "(I)V", {seconds});
}
