// JNI support. Java references never outlive a call: classes are looked up
// each time and every local reference made here is deleted before returning.
#include "engine/jni/Jni.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/base/Log.h"

namespace engine::jni {

namespace {

// Funnels Java calls made through the call helpers into wholeCall, which finds the method, reports
// the attempt, converts the arguments by the signature's parameter letters, makes the call and
// clears up. A thread's JNIEnv comes from env() on each lookup, because an env belongs to one
// thread and cannot be shared. The VM pointer and the observer hooks are process-wide state that
// calls on different threads read at the same time, so they are atomics or sit behind a mutex.
// Results leave by two routes: the return value says whether the method was found and fitted, and
// a separate flag says whether there is a result to use.
constexpr const char* kTag = "JniHelper";

std::atomic<JavaVM*> g_vm{nullptr};

// The observer is copied out under the lock and called outside it, so an
// observer may itself call into Java or replace the observer.
std::mutex g_observerMutex;
// Constant-initialized, as are the mutex and the flag, so an observer installed by another unit's
// static initializer, as Recorders.cpp does, is not wiped by a later initialization here.
std::shared_ptr<const CallObserver> g_observer;
std::atomic<bool> g_observed{false};

// The flag lets calls skip the mutex while no observer is installed. The returned shared_ptr keeps
// the observer alive through the call even if another thread replaces it meanwhile.
std::shared_ptr<const CallObserver> currentObserver() {
    if (!g_observed.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard<std::mutex> lock(g_observerMutex);
    return g_observer;
}

// Null names become empty strings in the record, since a std::string cannot be built from a null
// pointer. A null args, passed by the bare lookups, leaves the record's argument list empty.
void notify(const char* className, const char* name, const char* signature, const std::vector<Arg>* args,
            bool found, bool isStatic) {
    std::shared_ptr<const CallObserver> observer = currentObserver();
    if (!observer) return;
    CallRecord r{className ? className : "", name ? name : "", signature ? signature : "", {}, found, isStatic};
    if (args) r.args = *args;
    (*observer)(r);
}

std::atomic<ReturnObserver> g_returnObserver{nullptr};
std::atomic<ReturnStandIn> g_returnStandIn{nullptr};
// What a stand-in's object result points at: never a Java reference.
int g_standInObject = 0;

// The pointer is loaded once and called from that copy, so a concurrent change to null cannot slip
// in between the test and the call. A call already under way may still reach the previous
// observer.
void noteReturn(const char* className, const char* name, const ReturnValue& value) {
    if (ReturnObserver observer = g_returnObserver.load(std::memory_order_acquire)) observer(className, name, value);
}

// Detaches threads this support attached, when they end.
struct ThreadDetacher {
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// Describing has to come before clearing, as it prints the pending exception. Most JNI functions
// may not be called while one is pending, so this must run before the next ordinary JNI call.
void clearException(JNIEnv* e) {
    if (e && e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
}

// Starts by resetting info, so a failure leaves all its fields null. On success classId is a local
// reference that the caller must delete; on failure nothing is left to release and no Java
// exception from the lookup stays pending.
bool lookup(MethodInfo& info, const char* className, const char* name, const char* signature, bool isStatic) {
    info = MethodInfo{};
    const char* kind = isStatic ? "static method" : "method";
    if (!className || !name || !signature) {
        Log::write(LogPriority::Debug, kTag, "Failed to find %s: missing class, name or signature", kind);
        return false;
    }
    JNIEnv* e = env();
    if (!e) {
        Log::write(LogPriority::Debug, kTag, "Failed to find %s %s.%s%s (no Java VM)", kind, className, name, signature);
        return false;
    }
    jclass cls = e->FindClass(className);
    if (!cls) {
        // A failed FindClass or method lookup leaves an exception pending. It is cleared without a
        // stack trace, unlike in clearException, and the log line below reports the miss instead.
        if (e->ExceptionCheck()) e->ExceptionClear();
        Log::write(LogPriority::Debug, kTag, "Failed to find %s %s.%s%s (no class)", kind, className, name, signature);
        return false;
    }
    jmethodID id = isStatic ? e->GetStaticMethodID(cls, name, signature) : e->GetMethodID(cls, name, signature);
    if (!id) {
        if (e->ExceptionCheck()) e->ExceptionClear();
        e->DeleteLocalRef(cls);
        Log::write(LogPriority::Debug, kTag, "Failed to find %s %s.%s%s", kind, className, name, signature);
        return false;
    }
    info.env = e;
    info.classId = cls;
    info.methodId = id;
    return true;
}

// Parameter type letters of a method signature: '$' for String, 'L' for other
// objects, '[' for arrays, else the primitive's letter.
bool parameterTypes(const char* signature, std::string& types) {
    types.clear();
    const char* p = signature;
    if (!p || *p != '(') return false;
    ++p;
    while (*p && *p != ')') {
        char c = *p;
        // However many dimensions it has, an array is one parameter, so all its brackets are
        // skipped together. An object element is skipped up to its ';', which the step below then
        // passes; a primitive element is a single letter.
        if (c == '[') {
            while (*p == '[') ++p;
            if (*p == 'L') {
                while (*p && *p != ';') ++p;
                if (!*p) return false;
            } else if (!*p) {
                return false;
            }
            ++p;
            types += '[';
            continue;
        }
        if (c == 'L') {
            const char* start = p;
            while (*p && *p != ';') ++p;
            if (!*p) return false;
            // The slice includes both the 'L' and the ';', which is why the comparison uses the
            // full descriptor.
            std::string cls(start, size_t(p - start + 1));
            types += cls == "Ljava/lang/String;" ? '$' : 'L';
            ++p;
            continue;
        }
        if (std::string("ZBCSIJFD").find(c) == std::string::npos) return false;
        types += c;
        ++p;
    }
    return *p == ')';
}

// Converts between the variant's types so that callers need not match the Java parameter exactly.
// Doubles are cut toward zero, so 2.9 gives 2. Casting a double outside the range of long long is
// undefined, so values beyond the bounds give 0, and so does NaN, which fails both comparisons. A
// string also gives 0.
long long asInteger(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* l = std::get_if<long long>(&a)) return *l;
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&a)) return *d >= -9.2e18 && *d <= 9.2e18 ? (long long)(*d) : 0;
    return 0;
}

double asReal(const Arg& a) {
    if (auto* d = std::get_if<double>(&a)) return *d;
    return double(asInteger(a));
}

// UTF-8 to UTF-16; invalid bytes become U+FFFD. Java strings built from UTF-16
// avoid NewStringUTF, which wants modified UTF-8 and trips -Xcheck:jni on odd text.
std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    // Enough for any input: sequences of one to three bytes give one unit and four bytes give two,
    // so the units never outnumber the bytes.
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    // The bounds test comes first, so a sequence cut off at the end of the text fails here instead
    // of reading past it.
    auto cont = [&](size_t k) { return k < n && (uint8_t(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        uint8_t c = uint8_t(s[i]);
        // These defaults are the invalid case. Whatever the branches below do not accept becomes
        // one U+FFFD and moves on a single byte, so decoding picks up again at the next byte. ED
        // A0 80, an encoded surrogate, therefore gives three U+FFFD.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (uint8_t(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            uint32_t v = ((c & 0x0Fu) << 12) | ((uint8_t(s[i + 1]) & 0x3Fu) << 6) | (uint8_t(s[i + 2]) & 0x3Fu);
            // Below 0x800 the three-byte form is overlong, and D800 to DFFF are surrogates, which
            // are not characters by themselves.
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            uint32_t v = ((c & 0x07u) << 18) | ((uint8_t(s[i + 1]) & 0x3Fu) << 12) | ((uint8_t(s[i + 2]) & 0x3Fu) << 6) |
                         (uint8_t(s[i + 3]) & 0x3Fu);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if (cp >= 0x10000) {
            // Code points above FFFF need a surrogate pair. U+1F600 leaves 0xF600 after the
            // subtraction; its upper ten bits are 0x3D and its lower ten 0x200, giving D83D DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += len;
    }
    return out;
}

enum class CallKind { StaticVoid, StaticObject, InstanceVoid, StaticInt, StaticBool, StaticFloat };

// A call that found no Java, answered by the replay's stand-in when there is
// no VM at all: true when it gave a value of the call's kind.
bool standInResult(CallKind kind, const char* className, const char* name, jobject* result, jvalue* primitive,
                   bool* made) {
    if (kind == CallKind::StaticVoid || kind == CallKind::InstanceVoid || g_vm.load()) return false;
    ReturnStandIn standIn = g_returnStandIn.load(std::memory_order_acquire);
    ReturnValue v;
    if (!standIn || !className || !name || !standIn(className, name, v)) return false;
    switch (kind) {
        case CallKind::StaticObject:
            if (v.kind != ReturnValue::Kind::Object) return false;
            // Only whether the pointer is null carries meaning. It must never be handed to JNI,
            // which holds here because this path runs only without a VM.
            if (result) *result = v.b ? reinterpret_cast<jobject>(&g_standInObject) : nullptr;
            break;
        case CallKind::StaticInt:
            if (v.kind != ReturnValue::Kind::Int) return false;
            if (primitive) primitive->i = v.i;
            break;
        case CallKind::StaticBool:
            if (v.kind != ReturnValue::Kind::Bool) return false;
            if (primitive) primitive->z = v.b ? JNI_TRUE : JNI_FALSE;
            break;
        case CallKind::StaticFloat:
            if (v.kind != ReturnValue::Kind::Float) return false;
            if (primitive) primitive->f = v.f;
            break;
        default: return false;
    }
    if (made) *made = true;
    return true;
}

// The whole call pattern. Returns false when the method was not found or the
// arguments do not fit its signature (the call is skipped then).
bool wholeCall(CallKind kind, jobject object, const char* className, const char* name, const char* signature,
               const std::vector<Arg>& args, jobject* result, jvalue* primitive = nullptr, bool* made = nullptr) {
    // The outputs are reset before anything can fail, so each early return leaves made false and
    // result null.
    if (made) *made = false;
    const bool isStatic = kind != CallKind::InstanceVoid;
    if (result) *result = nullptr;

    MethodInfo info;
    bool found = lookup(info, className, name, signature, isStatic);
    // Reported before the arguments are checked, so a record with found = true can belong to a
    // call that is then skipped.
    notify(className, name, signature, &args, found, isStatic);
    if (!found) return standInResult(kind, className, name, result, primitive, made);

    JNIEnv* e = info.env;
    std::string types;
    // The counts must agree because the loop below indexes types and args together, and Java would
    // otherwise read a jvalue for each declared parameter beyond the end of the array.
    if (!parameterTypes(signature, types) || types.size() != args.size()) {
        Log::write(kMisuseSeverity, kTag, "%s.%s%s: %zu arguments do not fit the signature; call skipped",
                   className, name, signature, args.size());
        e->DeleteLocalRef(info.classId);
        return false;
    }
    if (kind == CallKind::InstanceVoid && !object) {
        Log::write(kMisuseSeverity, kTag, "%s.%s%s: null object; call skipped", className, name, signature);
        e->DeleteLocalRef(info.classId);
        return false;
    }
    std::vector<jvalue> values(args.size());
    // The strings created for this call, kept so that they can be deleted after it, including when
    // a later argument fails.
    std::vector<jobject> locals;
    bool ok = true;
    for (size_t i = 0; i < args.size() && ok; ++i) {
        jvalue& v = values[i];
        // jvalue is a union, so clearing its widest integer member first leaves no stray bytes
        // beside a narrower value.
        v.j = 0;
        const Arg& a = args[i];
        switch (types[i]) {
            case '$': {
                std::u16string text;
                if (auto* s = std::get_if<std::string>(&a)) text = toUtf16(*s);
                else text = toUtf16(std::to_string(asInteger(a)));
                // The length is passed explicitly, so a zero character inside the text does not
                // end the string.
                jstring js = e->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
                if (!js) {
                    clearException(e);
                    // The break leaves only the switch; it is ok that ends the loop and skips the
                    // call. The clean-up at the end still runs, and the function returns true with
                    // made left false.
                    ok = false;
                    break;
                }
                locals.push_back(js);
                v.l = js;
                break;
            }
            case 'Z': v.z = asInteger(a) != 0 ? JNI_TRUE : JNI_FALSE; break;
            case 'I': v.i = jint(asInteger(a)); break;
            case 'J': v.j = jlong(asInteger(a)); break;
            // The narrower integer casts keep the low bits rather than clamp: 300 for a byte
            // parameter arrives as 44.
            case 'B': v.b = jbyte(asInteger(a)); break;
            case 'S': v.s = jshort(asInteger(a)); break;
            case 'C': v.c = jchar(asInteger(a)); break;
            case 'F': v.f = jfloat(asReal(a)); break;
            case 'D': v.d = jdouble(asReal(a)); break;
            default:
                v.l = nullptr;  // other objects: only null can be passed
                break;
        }
    }
    if (ok) {
        switch (kind) {
            // The A variants take the arguments as a jvalue array, which suits a list whose length
            // and types are known only at run time.
            case CallKind::StaticVoid: e->CallStaticVoidMethodA(info.classId, info.methodId, values.data()); break;
            case CallKind::StaticObject: {
                jobject r = e->CallStaticObjectMethodA(info.classId, info.methodId, values.data());
                // The exception has to be cleared before NewGlobalRef below may be called, and the
                // reference returned by a call that threw is not usable.
                if (e->ExceptionCheck()) {
                    clearException(e);
                    r = nullptr;
                }
                if (r) {
                    // The local reference is deleted right after, so the result leaves as a global
                    // one that the receiver must release.
                    if (result) *result = e->NewGlobalRef(r);
                    e->DeleteLocalRef(r);
                }
                if (!e->ExceptionCheck()) {
                    ReturnValue v;
                    v.kind = ReturnValue::Kind::Object;
                    // After the deletion r serves only as a null test here; it no longer refers to
                    // the object.
                    v.b = r != nullptr;
                    noteReturn(className, name, v);
                }
                break;
            }
            case CallKind::InstanceVoid: e->CallVoidMethodA(object, info.methodId, values.data()); break;
            case CallKind::StaticInt: {
                jint r = e->CallStaticIntMethodA(info.classId, info.methodId, values.data());
                // Stored even when Java threw and the value means nothing, so callers must look at
                // made before using it. The boolean and float cases do the same.
                if (primitive) primitive->i = r;
                if (!e->ExceptionCheck()) {
                    ReturnValue v;
                    // The kind is left alone because Int is the default of ReturnValue.
                    v.i = int(r);
                    noteReturn(className, name, v);
                }
                break;
            }
            case CallKind::StaticBool: {
                jboolean r = e->CallStaticBooleanMethodA(info.classId, info.methodId, values.data());
                if (primitive) primitive->z = r;
                if (!e->ExceptionCheck()) {
                    ReturnValue v;
                    v.kind = ReturnValue::Kind::Bool;
                    v.b = r != JNI_FALSE;
                    noteReturn(className, name, v);
                }
                break;
            }
            case CallKind::StaticFloat: {
                jfloat r = e->CallStaticFloatMethodA(info.classId, info.methodId, values.data());
                if (primitive) primitive->f = r;
                if (!e->ExceptionCheck()) {
                    ReturnValue v;
                    v.kind = ReturnValue::Kind::Float;
                    v.f = float(r);
                    noteReturn(className, name, v);
                }
                break;
            }
        }
        if (e->ExceptionCheck()) {
            Log::write(LogPriority::Debug, kTag, "%s.%s%s threw; cleared", className, name, signature);
            clearException(e);
        } else if (made) {
            *made = true;
        }
    }
    // On a native thread no return to Java frees local references; they would pile up until the
    // thread detaches, so they are deleted by hand.
    for (jobject l : locals) e->DeleteLocalRef(l);
    e->DeleteLocalRef(info.classId);
    // True says the method was found and the arguments fitted, even when the call threw or a
    // string could not be made. Only made tells those cases apart.
    return true;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* javaVM() { return g_vm.load(); }

// Cheap when the thread is already attached, as GetEnv then answers directly. Only JNI_EDETACHED
// leads to attaching; other errors, such as an unsupported version, give nullptr, so callers must
// check the result.
JNIEnv* env() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* e = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    if (rc == JNI_OK) return e;
    if (rc != JNI_EDETACHED) {
        Log::write(LogPriority::Error, kTag, "GetEnv failed (%d)", int(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) {
        Log::write(LogPriority::Error, kTag, "cannot attach the thread to the Java VM");
        return nullptr;
    }
    // Set only after a successful attach, so the destructor at thread end undoes exactly what was
    // done here.
    t_detacher.vm = vm;
    return e;
}

bool getStaticMethodInfo(MethodInfo& info, const char* className, const char* name, const char* signature) {
    bool found = lookup(info, className, name, signature, true);
    notify(className, name, signature, nullptr, found, true);
    return found;
}

bool getMethodInfo(MethodInfo& info, const char* className, const char* name, const char* signature) {
    bool found = lookup(info, className, name, signature, false);
    notify(className, name, signature, nullptr, found, false);
    return found;
}

// A plain function pointer fits in an atomic, so no lock is needed as for the call observer. Null
// removes it.
void setReturnObserver(ReturnObserver observer) { g_returnObserver.store(observer, std::memory_order_release); }

void setReturnStandIn(ReturnStandIn standIn) { g_returnStandIn.store(standIn, std::memory_order_release); }

void setCallObserver(CallObserver observer) {
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = observer ? std::make_shared<const CallObserver>(std::move(observer)) : nullptr;
    // Written after the pointer and with release order, so a thread that sees the flag set also
    // finds the observer in place. An empty function stores null and turns the flag off.
    g_observed.store(g_observer != nullptr, std::memory_order_release);
}

bool callStaticVoid(const char* className, const char* name, const char* signature, const std::vector<Arg>& args) {
    return wholeCall(CallKind::StaticVoid, nullptr, className, name, signature, args, nullptr);
}

bool callStaticObjectDiscard(const char* className, const char* name, const char* signature,
                             const std::vector<Arg>& args) {
    jobject r = nullptr;
    bool found = wholeCall(CallKind::StaticObject, nullptr, className, name, signature, args, &r);
    // The method's result still arrives as a global reference, which would leak if merely ignored.
    deleteGlobal(r);
    return found;
}

// nullptr covers a missing method, a skipped call, a thrown exception and a Java null alike; the
// caller cannot tell them apart.
jobject callStaticObject(const char* className, const char* name, const char* signature, const std::vector<Arg>& args) {
    jobject r = nullptr;
    wholeCall(CallKind::StaticObject, nullptr, className, name, signature, args, &r);
    return r;
}

// result keeps its earlier value unless made is set, so a caller can preload a default. A true
// return alone does not mean it was written, because a call that threw also returns true. The bool
// and float versions work the same way.
bool callStaticInt(const char* className, const char* name, const char* signature, const std::vector<Arg>& args,
                   int& result) {
    jvalue v{};
    bool made = false;
    bool found = wholeCall(CallKind::StaticInt, nullptr, className, name, signature, args, nullptr, &v, &made);
    if (made) result = int(v.i);
    return found;
}

bool callStaticBool(const char* className, const char* name, const char* signature, const std::vector<Arg>& args,
                    bool& result) {
    jvalue v{};
    bool made = false;
    bool found = wholeCall(CallKind::StaticBool, nullptr, className, name, signature, args, nullptr, &v, &made);
    if (made) result = v.z != JNI_FALSE;
    return found;
}

bool callStaticFloat(const char* className, const char* name, const char* signature, const std::vector<Arg>& args,
                     float& result) {
    jvalue v{};
    bool made = false;
    bool found = wholeCall(CallKind::StaticFloat, nullptr, className, name, signature, args, nullptr, &v, &made);
    if (made) result = float(v.f);
    return found;
}

// className is used to find the method, not to check the object, so object must be an instance of
// that class. A null object is refused in wholeCall.
bool callVoidMethod(jobject object, const char* className, const char* name, const char* signature,
                    const std::vector<Arg>& args) {
    return wholeCall(CallKind::InstanceVoid, object, className, name, signature, args, nullptr);
}

void deleteGlobal(jobject object) {
    if (!object) return;
    if (JNIEnv* e = env()) e->DeleteGlobalRef(object);
}

std::string toUtf8(JNIEnv* e, jstring text) {
    if (!e || !text) return {};
    jsize len = e->GetStringLength(text);
    if (len <= 0) return {};
    std::u16string units(size_t(len), u'\0');
    // Copies the raw UTF-16 units into our own buffer, so there is nothing to release afterwards
    // and the modified UTF-8 of GetStringUTFChars is avoided.
    e->GetStringRegion(text, 0, len, reinterpret_cast<jchar*>(units.data()));
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return {};
    }
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        // A high surrogate counts only when a low one follows, and the index test keeps the
        // look-ahead inside the text. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // and the extra ++i skips the second unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // lone surrogate
        }
        // The thresholds are the largest values that fit one, two and three bytes, so the shortest
        // form is always written. U+20AC takes the three-byte branch and becomes E2 82 AC.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace engine::jni
