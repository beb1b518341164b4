/*
 * Runs static Java methods through JNI and turns their answers into JavaValue. onLoad() has to
 * come first: it stores the VM in gVm, takes a global reference to a class loader and installs the
 * backend, whose constructor already reaches the VM through getEnv(). callStatic() then checks the
 * signature, gets the thread's JNIEnv, opens a local frame, resolves class and method through two
 * caches, fills an argument array, makes the call and clears an exception it left. One mutex
 * guards both caches and is not held while Java classes or methods are being looked up.
 */
#include "engine/java/JniJava.h"

#include <atomic>
#include <memory>

#include "engine/base/Log.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/Utf16.h"

namespace engine {
namespace {

// Written by onLoad() and read by getEnv() on whichever thread calls, hence atomic.
std::atomic<JavaVM*> gVm{nullptr};

// Detaches a thread that getEnv() attached when the thread ends, as the VM
// requires of native threads.
struct AttachedThread {
    // Stays null until getEnv() has attached the thread itself, so a thread the VM already knew is
    // not detached from here.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};

// Every local reference made inside it is released when it ends.
class LocalFrame {
public:
    // A failed push leaves an OutOfMemoryError pending, which must go before further JNI calls.
    // pushed_ then keeps the destructor from popping a frame that belongs to the caller.
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {
        if (!pushed_) env_->ExceptionClear();
    }
    ~LocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    // A copy would pop the same frame a second time.
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool pushed() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

// "cn/kelpmoor/toolkit/X" as ClassLoader.loadClass wants it.
std::string binaryName(const std::string& className) {
    std::string name = className;
    for (char& c : name) {
        if (c == '/') c = '.';
    }
    return name;
}

// The pending exception's toString(), cleared; empty when none is pending.
std::string takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return "";
    jthrowable thrown = env->ExceptionOccurred();
    // Looking up a class or method is not allowed while an exception is pending, so it is cleared
    // first; the reference in thrown stays usable.
    env->ExceptionClear();
    std::string text = "an exception";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // A toString() that throws leaves the placeholder text, and its own exception has to be
        // cleared too.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else {
            JniJava::toUtf8(env, description, &text);
        }
        env->DeleteLocalRef(description);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
    return text;
}

// Clears the exception a failed lookup left. The usual ones mean "not
// there" and stay quiet; anything else (a static initializer that threw) is
// a fault of the Java side and is logged.
void clearLookupException(JNIEnv* env, const std::string& what) {
    // A lookup can also fail with nothing pending, as when findClass() got no string for the name
    // and newString() had already cleared the error.
    if (!env->ExceptionCheck()) return;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    bool quiet = false;
    for (const char* name : {"java/lang/ClassNotFoundException", "java/lang/NoClassDefFoundError",
                             "java/lang/NoSuchMethodError"}) {
        jclass cls = env->FindClass(name);
        if (!cls) {
            env->ExceptionClear();
            continue;
        }
        quiet = quiet || env->IsInstanceOf(thrown, cls);
        env->DeleteLocalRef(cls);
    }
    if (!quiet) {
        // takeException() describes the pending exception, so the one cleared above is raised
        // again for it to read and clear.
        env->Throw(thrown);
        log("JavaBridge: looking up %s threw %s", what.c_str(), takeException(env).c_str());
    } else {
        env->DeleteLocalRef(thrown);
    }
}

// The class's loader (a local reference); null, with any exception cleared,
// when it has none or the call fails.
jobject classLoaderOf(JNIEnv* env, jclass cls) {
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID get =
        classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    if (!get) {
        env->ExceptionClear();
        return nullptr;
    }
    jobject loader = env->CallObjectMethod(cls, get);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return loader;
}

// The calling thread's context class loader (a local reference), or null.
jobject contextClassLoader(JNIEnv* env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID current =
        threadClass ? env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jmethodID context =
        current ? env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;")
                : nullptr;
    // Each lookup above runs only if the one before it worked, so a null here covers a failure at
    // any of the steps.
    if (!context) {
        env->ExceptionClear();
        return nullptr;
    }
    jobject thread = env->CallStaticObjectMethod(threadClass, current);
    if (env->ExceptionCheck() || !thread) {
        env->ExceptionClear();
        return nullptr;
    }
    jobject loader = env->CallObjectMethod(thread, context);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return loader;
}

}  // namespace

jint JniJava::onLoad(JavaVM* vm, const std::vector<std::string>& anchorClasses) {
    JNIEnv* env = nullptr;
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    gVm = vm;

    jobject loader = nullptr;
    {
        LocalFrame frame(env, 16);
        // FindClass run from JNI_OnLoad uses the loader of the code that loads
        // the library: the app's.
        for (const std::string& name : anchorClasses) {
            jclass anchor = env->FindClass(name.c_str());
            if (!anchor) {
                env->ExceptionClear();
                continue;
            }
            if (jobject found = classLoaderOf(env, anchor)) {
                // The local reference dies with the frame, so the loader that is kept has to be a
                // global one. An anchor that yields no loader does not end the search.
                loader = env->NewGlobalRef(found);
                break;
            }
        }
        if (!loader) {
            if (jobject found = contextClassLoader(env)) loader = env->NewGlobalRef(found);
            log("JavaBridge: none of the app's classes is visible at load time; using the %s",
                loader ? "thread's context class loader" : "VM's own class lookup");
        }
    }
    // The loader may still be null here; findClass() then relies on FindClass.
    JavaBridge::setBackend(std::make_unique<JniJava>(loader));
    return JNI_VERSION_1_6;
}

JavaVM* JniJava::getJavaVM() {
    return gVm;
}

JNIEnv* JniJava::getEnv() {
    JavaVM* vm = gVm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    // Attaching helps only a detached thread; another status, such as an unsupported version,
    // gives up.
    if (status != JNI_EDETACHED) return nullptr;
    // The text becomes the thread's name inside the VM, and the null group means the default
    // thread group.
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("rhymblast2 native"), nullptr};
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, the desktop one as void**.
    JNIEnv** target = &env;
#else
    void** target = reinterpret_cast<void**>(&env);
#endif
    if (vm->AttachCurrentThread(target, &args) != JNI_OK) return nullptr;
    // Constructed the first time a thread gets here, which registers the detach for the end of
    // that thread. Later calls on the thread find it attached and return at JNI_OK above.
    thread_local AttachedThread attached;
    attached.vm = vm;
    return env;
}

bool JniJava::toUtf8(JNIEnv* env, jstring text, std::string* out) {
    out->clear();
    if (!text) return false;
    // The length is passed on explicitly because GetStringChars does not promise a terminating
    // zero, and a Java string may contain zeros itself.
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    // The VM could not provide the characters. The answer is still true, with empty text, because
    // false is kept for a null string.
    if (!chars) {
        env->ExceptionClear();
        return true;
    }
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 unit");
    *out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    env->ReleaseStringChars(text, chars);
    return true;
}

jstring JniJava::newString(JNIEnv* env, const std::string& text) {
    // Goes through UTF-16 because NewStringUTF expects modified UTF-8, which encodes zero and
    // characters above U+FFFF differently.
    const std::u16string units = utf8ToUtf16(text);
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!s) env->ExceptionClear();
    return s;
}

JniJava::JniJava(jobject classLoader) : classLoader_(classLoader) {
    JNIEnv* env = getEnv();
    // Without a loader or an env loadClass_ stays null, and that sends findClass() to FindClass.
    if (!env || !classLoader_) return;
    // The class reference is needed only for the lookup. A method id is not a reference, so
    // loadClass_ outlives the frame.
    LocalFrame frame(env, 4);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (loaderClass)
        loadClass_ = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->ExceptionClear();
}

jclass JniJava::findClass(JNIEnv* env, const std::string& className) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = classes_.find(className);
        if (it != classes_.end()) return it->second;
    }
    // The lock is released by now because loading can run Java code; if that code called back into
    // this backend, it would block on a mutex its own thread holds.
    jclass local = nullptr;
    if (classLoader_ && loadClass_) {
        // loadClass takes dots where FindClass takes slashes:
        // "cn/kelpmoor/toolkit/FunctionLibrary" is passed as
        // "cn.kelpmoor.toolkit.FunctionLibrary".
        jstring name = newString(env, binaryName(className));
        if (name) local = static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name));
    } else {
        local = env->FindClass(className.c_str());
    }
    if (env->ExceptionCheck() || !local) {
        clearLookupException(env, className);
        return nullptr;
    }
    // The local reference ends with callStatic()'s frame, so the cache needs a global one. It also
    // keeps the class from being unloaded, which would invalidate the method ids cached for it.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    if (!global) {
        env->ExceptionClear();
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Two threads may have loaded the class at the same time. emplace() keeps the first entry, and
    // both threads return that one.
    auto [it, added] = classes_.emplace(className, global);
    if (!added) env->DeleteGlobalRef(global);  // another thread cached it first
    return it->second;
}

jmethodID JniJava::findStaticMethod(JNIEnv* env, jclass cls, const std::string& className,
                                    const std::string& method, const std::string& signature) {
    // The signature is part of the key so that overloads stay apart, as in
    // "cn/kelpmoor/toolkit/FunctionLibrary.addNoticfy(I)V".
    const std::string key = className + "." + method + signature;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(key);
        if (it != methods_.end()) return it->second;
    }
    // This can run the class's static initializer, so it too happens without the lock. Threads
    // that race here store the same id, which makes the plain assignment below harmless.
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!id) {
        clearLookupException(env, key);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    methods_[key] = id;
    return id;
}

bool JniJava::callStatic(const std::string& className, const std::string& method,
                         const std::string& signature, const JavaArgs& args, JavaValue* result) {
    std::vector<JavaValue::Kind> kinds;
    JavaValue::Kind resultKind = JavaValue::Kind::Void;
    // JNI receives the argument array without a length, so a count below the signature's would
    // make it read past the end. False means that no method was called.
    if (!JavaValue::parseSignature(signature, &kinds, &resultKind) || kinds.size() != args.size())
        return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    // Leaves room for one string reference per argument plus a few for the class lookup, the
    // result and an exception. Two arguments ask for 10.
    LocalFrame frame(env, static_cast<jint>(args.size()) + 8);
    if (!frame.pushed()) return false;

    jclass cls = findClass(env, className);
    if (!cls) return false;
    jmethodID id = findStaticMethod(env, cls, className, method, signature);
    if (!id) return false;

    *result = JavaValue::defaultOf(resultKind);
    // From here on the method counts as found, and *result already holds the default, so an early
    // return of true answers that default.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        switch (a.kind) {
            case JavaValue::Kind::Bool:
                values[i].z = a.b ? JNI_TRUE : JNI_FALSE;
                break;
            case JavaValue::Kind::Int:
                values[i].i = a.i;
                break;
            case JavaValue::Kind::Long:
                values[i].j = a.l;
                break;
            case JavaValue::Kind::Float:
                values[i].f = a.f;
                break;
            case JavaValue::Kind::String:
                values[i].l = newString(env, a.s);
                // Reported as found although the call is skipped: passing null instead would hand
                // the Java method a value the caller never gave.
                if (!values[i].l) {
                    log("JavaBridge: no memory for an argument of %s.%s", className.c_str(), method.c_str());
                    return true;
                }
                break;
            case JavaValue::Kind::Void:
                return false;
        }
    }

    const jvalue* v = values.empty() ? nullptr : values.data();
    JavaValue answer = JavaValue::defaultOf(resultKind);
    switch (resultKind) {
        case JavaValue::Kind::Void:
            env->CallStaticVoidMethodA(cls, id, v);
            break;
        case JavaValue::Kind::Bool:
            answer = JavaValue::ofBool(env->CallStaticBooleanMethodA(cls, id, v) != JNI_FALSE);
            break;
        case JavaValue::Kind::Int:
            answer = JavaValue::ofInt(env->CallStaticIntMethodA(cls, id, v));
            break;
        case JavaValue::Kind::Long:
            answer = JavaValue::ofLong(env->CallStaticLongMethodA(cls, id, v));
            break;
        case JavaValue::Kind::Float:
            answer = JavaValue::ofFloat(env->CallStaticFloatMethodA(cls, id, v));
            break;
        case JavaValue::Kind::String: {
            auto text = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, v));
            // After a throw the returned reference means nothing, and toUtf8() may not make its
            // JNI calls with an exception pending. The check after the switch deals with it.
            if (!env->ExceptionCheck()) {
                std::string s;
                toUtf8(env, text, &s);  // null answers ""
                answer = JavaValue::ofString(std::move(s));
            }
            break;
        }
    }
    // What a throwing call returned is undefined, which is why answer is kept apart from *result
    // until this test has passed.
    if (env->ExceptionCheck()) {
        const std::string thrown = takeException(env);
        log("JavaBridge: %s.%s%s threw %s", className.c_str(), method.c_str(), signature.c_str(),
            thrown.c_str());
        return true;  // called; the answer stays the default
    }
    *result = std::move(answer);
    return true;
}

}  // namespace engine
