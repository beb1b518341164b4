package rhymblast2.harness;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The record of every call the module makes into the app's classes, and what
 * those calls answer. The classes of cn.kelpmoor.toolkit report each static
 * call here; a test sets answers and exceptions by "Class.method".
 */
public final class Calls {
    /** One call as it arrived: class, method, arguments and the calling thread. */
    public static final class Call {
        public final String className;
        public final String method;
        public final List<Object> args;
        public final String thread;

        Call(String className, String method, List<Object> args, String thread) {
            this.className = className;
            this.method = method;
            this.args = args;
            this.thread = thread;
        }

        /** For example AdmobLibrary.showRewardedAd("SHOW_DIAMOND") or FunctionLibrary.doShake(20). */
        @Override
        public String toString() {
            StringBuilder b = new StringBuilder(className).append('.').append(method).append('(');
            for (int i = 0; i < args.size(); ++i) {
                if (i > 0)
                    b.append(", ");
                Object a = args.get(i);
                b.append(a instanceof String ? "\"" + a + "\"" : String.valueOf(a));
            }
            return b.append(')').toString();
        }
    }

    private static final Object UNSET = new Object();
    private static final List<Call> calls = new ArrayList<>();
    private static final Map<String, Object> answers = new HashMap<>();
    private static final Map<String, RuntimeException> failures = new HashMap<>();

    private Calls() {}

    /** Records a call; throws what was set for it, else answers what was set (UNSET when nothing). */
    public static synchronized Object record(String className, String method, Object... args) {
        calls.add(new Call(className, method, List.of(args), Thread.currentThread().getName()));
        String key = className + "." + method;
        RuntimeException failure = failures.get(key);
        if (failure != null)
            throw failure;
        return answers.containsKey(key) ? answers.get(key) : UNSET;
    }

    /** What "Class.method" answers from now on (null is a valid answer for a String). */
    public static synchronized void answer(String key, Object value) { answers.put(key, value); }

    /** "Class.method" throws this from now on (null: it no longer throws). */
    public static synchronized void fail(String key, RuntimeException failure) {
        if (failure == null) {
            failures.remove(key);
        } else {
            failures.put(key, failure);
        }
    }

    /** The calls since the last take, oldest first. */
    public static synchronized List<Call> take() {
        List<Call> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    // The answers in the methods' result types, with the defaults the app's
    // classes give when no answer was set.

    public static boolean asBoolean(Object answer) { return answer != UNSET && (Boolean) answer; }

    public static float asFloat(Object answer) { return answer == UNSET ? 0f : (Float) answer; }

    public static long asLong(Object answer) { return answer == UNSET ? 0L : (Long) answer; }

    public static String asString(Object answer) { return answer == UNSET ? "" : (String) answer; }
}
