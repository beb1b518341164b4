package rhymblast2.launcher;

import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * Runs a main class of the app's classes inside a class loader of their own,
 * as a phone does: the system class loader (the one a native thread is
 * attached with) cannot see them, so the module must find them through the
 * loader it kept when it was loaded.
 *
 * <p>Usage: Launcher APP_CLASSES_DIR MAIN_CLASS [ARG ...]
 */
public final class Launcher {
    private Launcher() {}

    public static void main(String[] args) throws Exception {
        URL app = Paths.get(args[0]).toUri().toURL();
        URLClassLoader loader = new URLClassLoader(new URL[] {app}, ClassLoader.getPlatformClassLoader());
        Class<?> main = Class.forName(args[1], true, loader);
        try {
            main.getMethod("main", String[].class)
                .invoke(null, (Object) Arrays.copyOfRange(args, 2, args.length));
        } catch (InvocationTargetException e) {
            e.getCause().printStackTrace();
            System.exit(1);
        }
    }
}
