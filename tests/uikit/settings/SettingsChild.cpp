// A second process for the shared settings tests: the file is meant to be shared between processes,
// so its locking is tested against a real one.
//
//   settings_child [--home DIR] write PREFIX COUNT   writes PREFIX0..PREFIX(COUNT-1), retrying lock time-outs;
//                                                    exit 0 when all succeed
//   settings_child [--home DIR] set KEY VALUE        one write; prints "ok=<0|1> before=<v> after=<v>"
//   settings_child [--home DIR] hold-lock MS         holds the file's inter-process lock for MS ms
//   settings_child hold-named-lock NAME MS           holds the inter-process lock NAME for MS ms
//
// --home also drops XDG_CONFIG_HOME, so the settings file is the default one under DIR/.config.
#include "uikit/settings/SharedSettings.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.size() >= 2 && args[0] == "--home")
    {
        ::setenv ("HOME", args[1].toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        args.removeRange (0, 2);
    }

    const juce::ScopedJuceInitialiser_GUI juceInit;

    if (args.size() == 3 && args[0] == "write")
    {
        plexa4::ui::SharedSettings settings;
        bool allWritten = true;
        for (int i = 0; i < args[2].getIntValue(); ++i)
        {
            // Under contention a write may time out on the lock; a caller retries, as this one does.
            bool written = false;
            for (int attempt = 0; attempt < 50 && ! written; ++attempt)
                written = settings.setValue (args[1] + juce::String (i), i);
            allWritten = written && allWritten;
        }
        return allWritten ? 0 : 1;
    }

    if (args.size() == 3 && args[0] == "set")
    {
        plexa4::ui::SharedSettings settings;
        const auto before = settings.getString (args[1], "absent");
        const bool ok = settings.setValue (args[1], args[2]);
        const auto after = settings.getString (args[1], "absent");
        std::printf ("ok=%d before=%s after=%s\n", ok ? 1 : 0, before.toRawUTF8(), after.toRawUTF8());
        return 0;
    }

    if (args.size() == 2 && args[0] == "hold-lock")
    {
        const auto file = plexa4::ui::detail::SharedSettingsFile::makeOptions().getDefaultFile();
        plexa4::ui::detail::ProcessLock lock (plexa4::ui::detail::SharedSettingsFile::processLockNameFor (file));
        if (! lock.enter (5000))
            return 2;
        std::printf ("held\n");
        std::fflush (stdout);
        juce::Thread::sleep (args[1].getIntValue());
        lock.exit();
        return 0;
    }

    if (args.size() == 3 && args[0] == "hold-named-lock")
    {
        juce::InterProcessLock lock (args[1]);
        if (! lock.enter (5000))
            return 2;
        std::printf ("held\n");
        std::fflush (stdout);
        juce::Thread::sleep (args[2].getIntValue());
        lock.exit();
        return 0;
    }

    return 3;
}
