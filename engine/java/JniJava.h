// The app's Java side on a phone (or any JVM that loaded the module): static
// methods of the app's classes called through JNI.
//
// The module's JNI_OnLoad calls onLoad(), which keeps the VM and the app's
// class loader and installs a JniJava as JavaBridge's backend. The loader is
// kept at load time because a thread the module starts itself is attached
// with the system class loader, which cannot see the app's classes; it is the
// loader of the first "anchor" class that the loading code sees (the app's
// own classes, which that lookup may initialize), else the loading thread's
// context class loader.
//
// A call from a thread the VM does not know attaches that thread (and
// detaches it when the thread ends). A missing class or method answers the
// type's default, as does a call whose Java method throws: the exception is
// written to the log and cleared, so it never reaches the next JNI call.
// Local references made for a call are released when it returns. Classes
// (as global references) and method ids are cached after their first
// lookup; misses are not, so a class that appears later is still found.
#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/java/JavaBackend.h"

namespace engine {

class JniJava : public JavaBackend {
public:
    // For JNI_OnLoad: keeps `vm`, finds the app's class loader through
    // `anchorClasses` ("cn/kelpmoor/toolkit/FunctionLibrary", ...), installs
    // the backend and answers the JNI version the module needs (JNI_ERR when
    // the loading thread has no JNIEnv).
    static jint onLoad(JavaVM* vm, const std::vector<std::string>& anchorClasses);

    // The VM kept by onLoad (null before).
    static JavaVM* getJavaVM();
    // The calling thread's JNIEnv, attaching the thread when needed. Null
    // without a VM or when attaching fails.
    static JNIEnv* getEnv();

    // A Java string as UTF-8 (through UTF-16: Java's modified UTF-8 is not
    // UTF-8). False, and *out empty, for null.
    static bool toUtf8(JNIEnv* env, jstring text, std::string* out);
    // A new local reference to a Java string holding the UTF-8 text
    // (ill-formed bytes become U+FFFD). Null, with the exception cleared,
    // when the VM is out of memory.
    static jstring newString(JNIEnv* env, const std::string& text);

    // Calls go through the VM kept by onLoad. `classLoader` is a global
    // reference (or null: classes are then found with FindClass only); the
    // backend keeps it.
    explicit JniJava(jobject classLoader);
    // Holds no JNI call: the VM may already be gone when the process ends.
    ~JniJava() override = default;

    bool callStatic(const std::string& className, const std::string& method, const std::string& signature,
                    const JavaArgs& args, JavaValue* result) override;

    // Whether the app's class loader was found at load time.
    bool hasClassLoader() const { return classLoader_ != nullptr; }

private:
    // A cached global reference to the class; null when it cannot be found.
    jclass findClass(JNIEnv* env, const std::string& className);
    jmethodID findStaticMethod(JNIEnv* env, jclass cls, const std::string& className,
                               const std::string& method, const std::string& signature);

    jobject classLoader_;
    jmethodID loadClass_ = nullptr;
    std::mutex mutex_;  // guards the caches (calls may come from attached threads)
    std::map<std::string, jclass> classes_;
    std::map<std::string, jmethodID> methods_;
};

}  // namespace engine
