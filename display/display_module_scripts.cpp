/*
 * Builds the three bash scripts of an update as fixed text, in which one command argument is the
 * sole variable part.
 */
#include "display/display_module_scripts.h"

std::string DisplayModulePreparationScript()
{
    return "#!/bin/bash\n"
           "killall draw\n"
           "killall drawusr\n"
           "/cdd/draw -b 80 -m \"Receiving update...\"\n"
           "rm -rf /tmp/pkg\n"
           "rm -rf /tmp/log.txt\n";
}

std::string DisplayModuleInstallationScript(bool preservePanelConfiguration)
{
    // A non-zero exit of unkernel.sh ends the script with code 2 before either echo is reached, so
    // log.txt is then not written; the preparation script deletes an older one. The flag only
    // chooses the argument of unpkg.sh, 1 to preserve and 0 otherwise.
    return std::string("#!/bin/bash\n"
                       "/cdd/draw -b 80 -m \"Installing update...\"\n"
                       "cd /tmp\n"
                       "if tar -xzf pkg.tar.gz\n"
                       "then\n"
                       "\tcd pkg\n"
                       "\t./unkernel.sh\n"
                       "RC=$?\n"
                       "if [ $RC -ne 0 ]\n"
                       "then\n"
                       "\t/cdd/draw -b 80 -m \"Kernel update error\"\n"
                       "\texit 2\n"
                       "fi\n")
           + (preservePanelConfiguration ? "\t./unpkg.sh 1\n" : "\t./unpkg.sh 0\n")
           + "\techo \"1\" > /tmp/log.txt\n"
             "else\n"
             "\techo \"0\" > /tmp/log.txt\n"
             "fi\n";
}

std::string DisplayModuleAbortScript()
{
    return "#!/bin/bash\n"
           "killall draw\n"
           "/cdd/draw -b 80 -m \"Update failed.\"\n";
}
