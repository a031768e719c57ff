// The audio engine on the Java sound classes.
#include "engine/audio/java/JavaAudioEngine.h"

#include "engine/jni/Jni.h"

namespace engine {

namespace {
// JNI descriptors: argument types in the parentheses, return type after them, V for void. Name and
// descriptor together pick the Java method, so a change on one side has to be made on the other.
constexpr const char* kString = "(Ljava/lang/String;)V";
constexpr const char* kVoid = "()V";
constexpr const char* kId = "(I)V";

void music(const char* name, const char* signature, const std::vector<jni::Arg>& args = {}) {
    jni::callStaticVoid(JavaAudioEngine::kMusicClass, name, signature, args);
}
void sound(const char* name, const char* signature, const std::vector<jni::Arg>& args = {}) {
    jni::callStaticVoid(JavaAudioEngine::kSoundClass, name, signature, args);
}
// Java ids are ints; ours are unsigned with 0 meaning none.
jni::Arg idArg(unsigned id) { return jni::Arg(int(id)); }
}  // namespace

void JavaAudioEngine::preloadBackgroundMusic(const std::string& file) {
    // Records the request, not its outcome: the name is stored before Java is called, and
    // willPlayBackgroundMusic looks at nothing else.
    musicFile_ = file;
    music("preloadBackgroundMusic", kString, {file});
}

void JavaAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    musicFile_ = file;
    // Z is a Java boolean; the arguments must stand in the order the descriptor gives, string
    // first.
    music("playBackgroundMusic", "(Ljava/lang/String;Z)V", {file, loop});
}

void JavaAudioEngine::stopBackgroundMusic(bool releaseData) {
    // Java keeps (and frees) its player itself; releasing only forgets the file.
    music("stopBackgroundMusic", kVoid);
    // Without releaseData the name stays, so willPlayBackgroundMusic still returns true after the
    // stop.
    if (releaseData) musicFile_.clear();
}

void JavaAudioEngine::pauseBackgroundMusic() { music("pauseBackgroundMusic", kVoid); }
void JavaAudioEngine::resumeBackgroundMusic() { music("resumeBackgroundMusic", kVoid); }
void JavaAudioEngine::rewindBackgroundMusic() { music("rewindBackgroundMusic", kVoid); }
bool JavaAudioEngine::willPlayBackgroundMusic() { return !musicFile_.empty(); }

bool JavaAudioEngine::isBackgroundMusicPlaying() {
    bool playing = false;
    // playing starts as false, which is the answer when the call leaves it untouched.
    jni::callStaticBool(kMusicClass, "isBackgroundMusicPlaying", "()Z", {}, playing);
    return playing;
}

float JavaAudioEngine::getBackgroundMusicVolume() {
    float v = musicVolume_;
    // The stored volume changes only when the call reports success; otherwise the last known value
    // is returned.
    if (jni::callStaticFloat(kMusicClass, "getBackgroundVolume", "()F", {}, v)) musicVolume_ = clampVolume(v);
    return musicVolume_;
}

void JavaAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    // Sends the clamped field rather than the argument, so Java gets the same value that is kept
    // here.
    music("setBackgroundVolume", "(F)V", {double(musicVolume_)});
}

float JavaAudioEngine::getEffectsVolume() {
    float v = effectsVolume_;
    // Same fallback as for the music volume, but asked of the sound class.
    if (jni::callStaticFloat(kSoundClass, "getEffectsVolume", "()F", {}, v)) effectsVolume_ = clampVolume(v);
    return effectsVolume_;
}

void JavaAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    sound("setEffectsVolume", "(F)V", {double(effectsVolume_)});
}

unsigned JavaAudioEngine::playEffect(const std::string& file, bool loop) {
    int id = 0;
    jni::callStaticInt(kSoundClass, "playEffect", "(Ljava/lang/String;Z)I", {file, loop}, id);
    // Filters before the cast: -1 would otherwise turn into 4294967295, a non-zero id that the
    // per-effect calls would pass on to Java.
    return id > 0 ? unsigned(id) : 0;
}

void JavaAudioEngine::pauseEffect(unsigned id) {
    // 0 is what playEffect returns for no effect, so callers may hand its result on unchecked and
    // Java is not called.
    if (id) sound("pauseEffect", kId, {idArg(id)});
}
void JavaAudioEngine::pauseAllEffects() { sound("pauseAllEffects", kVoid); }
void JavaAudioEngine::resumeEffect(unsigned id) {
    if (id) sound("resumeEffect", kId, {idArg(id)});
}
void JavaAudioEngine::resumeAllEffects() { sound("resumeAllEffects", kVoid); }
void JavaAudioEngine::stopEffect(unsigned id) {
    if (id) sound("stopEffect", kId, {idArg(id)});
}
void JavaAudioEngine::stopAllEffects() { sound("stopAllEffects", kVoid); }
void JavaAudioEngine::preloadEffect(const std::string& file) { sound("preloadEffect", kString, {file}); }
void JavaAudioEngine::unloadEffect(const std::string& file) { sound("unloadEffect", kString, {file}); }

}  // namespace engine
