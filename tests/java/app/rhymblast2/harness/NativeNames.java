package rhymblast2.harness;

import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.HashSet;
import java.util.Set;
import java.util.TreeSet;

/**
 * Prints the exported name ("Java_cn_kelpmoor_toolkit_AdmobLibrary_onBannerShow")
 * of every native method declared by the classes of one package, one a line,
 * sorted. The classes are loaded without being initialized.
 *
 * <p>Usage: NativeNames CLASSES_DIR PACKAGE (e.g. cn.kelpmoor.toolkit)
 */
public final class NativeNames {
    private NativeNames() {}

    /** The JNI short name's escaping of a class or method name. */
    static String mangle(String name) {
        StringBuilder b = new StringBuilder();
        for (char c : name.toCharArray()) {
            if (c == '.' || c == '/') {
                b.append('_');
            } else if (c == '_') {
                b.append("_1");
            } else if (c == ';') {
                b.append("_2");
            } else if (c == '[') {
                b.append("_3");
            } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                b.append(c);
            } else {
                b.append(String.format("_0%04x", (int) c));
            }
        }
        return b.toString();
    }

    public static void main(String[] args) throws Exception {
        File root = new File(args[0]);
        String pkg = args[1];
        File dir = new File(root, pkg.replace('.', File.separatorChar));
        File[] files = dir.listFiles((d, n) -> n.endsWith(".class") && !n.contains("$"));
        if (files == null)
            throw new IllegalArgumentException("no classes in " + dir);
        Set<String> names = new TreeSet<>();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {root.toURI().toURL()})) {
            for (File f : files) {
                String className = pkg + "." + f.getName().replaceFirst("\\.class$", "");
                Class<?> cls = Class.forName(className, false, loader);
                Set<String> seen = new HashSet<>();
                for (Method m : cls.getDeclaredMethods()) {
                    if (!Modifier.isNative(m.getModifiers()))
                        continue;
                    // Overloaded natives would need the long names; the app's classes have none.
                    if (!seen.add(m.getName())) {
                        throw new IllegalStateException(className + "." + m.getName() + " is overloaded");
                    }
                    names.add("Java_" + mangle(className) + "_" + mangle(m.getName()));
                }
            }
        }
        for (String n : names) System.out.println(n);
    }
}
