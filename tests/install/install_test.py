"""cmake --install into a temporary prefix (and under DESTDIR): exactly the listed files,
programs that run from another folder, a next program built in C against the installed
header and pkg-config file, and make uninstall removing it all."""

import os
import shutil
import tempfile
import unittest

from install_support import INSTALLED, NEXT_PROGRAM_LINES, arguments, files_under, \
    project_version, run

ARGS = arguments()
RECORD = os.path.join(ARGS.build, "installed_files.txt")

HELLO_C = r"""
#include <glx_handover.h>
#include <stdio.h>

int main(void) {
  glx_handover h;
  if (!glx_handover_read(&h)) {
    puts("nothing handed over");
    return 3;
  }
  printf("%dx%d mode %g bits %d\n", h.graphics_width, h.graphics_height,
         (double)h.best_mode, h.adapter_bits);
  return 0;
}
"""


class Install(unittest.TestCase):
    def setUp(self):
        # The developer's own last install stays the one `make uninstall` removes.
        self.saved_record = None
        if os.path.exists(RECORD):
            with open(RECORD, "rb") as f:
                self.saved_record = f.read()
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)
        if self.saved_record is not None:
            with open(RECORD, "wb") as f:
                f.write(self.saved_record)
        elif os.path.exists(RECORD):
            os.remove(RECORD)

    def install(self, prefix, destdir=None):
        env = {"DESTDIR": destdir} if destdir else {"DESTDIR": ""}
        run(["cmake", "--install", ARGS.build, "--prefix", prefix], env=env)

    def uninstall(self):
        return run(["cmake", "--build", ARGS.build, "--target", "uninstall"])

    def test_installs_exactly_its_files_and_they_run_from_another_folder(self):
        prefix = os.path.join(self.tmp, "prefix")
        self.install(prefix)
        self.assertEqual(files_under(prefix), INSTALLED)
        for program in ("bin/intro", "bin/glx"):
            self.assertTrue(os.access(os.path.join(prefix, program), os.X_OK), program)

        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.mkdir(elsewhere)
        intro = os.path.join(prefix, "bin", "intro")
        glx = os.path.join(prefix, "bin", "glx")
        self.assertEqual(run([intro, "--version"], cwd=elsewhere).stdout.strip(),
                         "intro " + project_version(ARGS.build))
        sample = os.path.join(prefix, "share", "intro", "diskette")
        info = run([glx, "info", os.path.join(sample, "MAIN.GLX")], cwd=elsewhere)
        self.assertEqual(info.stdout.splitlines()[-1], "valid")

        # The installed diskette plays from a copy, and hands over to its next program.
        diskette = os.path.join(self.tmp, "diskette")
        shutil.copytree(sample, diskette)
        played = run([intro, "--instant"], cwd=diskette)
        self.assertEqual(played.stdout.strip(), NEXT_PROGRAM_LINES["vga"])
        checked = run([intro, "--check"], cwd=diskette)
        self.assertIn("16 lines, 16 shown", checked.stdout)

        # A next program in C, built with nothing but the installed header and .pc file.
        env = {"PKG_CONFIG_PATH": os.path.join(prefix, "share", "pkgconfig")}
        cflags = run(["pkg-config", "--cflags", "glx-handover"], env=env).stdout.split()
        self.assertEqual(cflags, ["-I" + os.path.join(prefix, "include")])
        version = run(["pkg-config", "--modversion", "glx-handover"], env=env).stdout.strip()
        self.assertEqual(version, project_version(ARGS.build))
        source = os.path.join(self.tmp, "hello.c")
        with open(source, "w") as f:
            f.write(HELLO_C)
        hello = os.path.join(self.tmp, "hello")
        run(["cc", "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", *cflags, source,
             "-o", hello])
        run([glx, "pack", hello, "-o", os.path.join(diskette, "MAIN.GLX")], cwd=elsewhere)
        for display, want in (("vga", "640x480 mode 12 bits 0"), ("mda", "0x0 mode 0 bits 3")):
            with self.subTest(display=display):
                out = run([intro, "--instant", "--display", display], cwd=diskette).stdout
                self.assertEqual(out.strip(), want)

        # Completion offers a file name with a space as one word, quoted by bash.
        completions = os.path.join(prefix, "share", "bash-completion", "completions")
        open(os.path.join(diskette, "my shot.png"), "w").close()
        script = (f'source {completions}/intro; source {completions}/glx; complete -p intro glx; '
                  f'COMP_WORDS=({intro} --screenshot my); COMP_CWORD=2; _intro; '
                  'printf "<%s>\\n" "${COMPREPLY[@]}"; '
                  f'COMP_WORDS=({intro} --we); COMP_CWORD=1; _intro; '
                  'printf "<%s>\\n" "${COMPREPLY[@]}"')
        completed = run(["bash", "-c", script], cwd=diskette).stdout.splitlines()
        self.assertEqual(completed, ["complete -o filenames -F _intro intro",
                                     "complete -o filenames -F _glx glx", "<my shot.png>",
                                     "<--webp>"])

        self.uninstall()
        self.assertEqual(files_under(prefix), [])
        self.assertFalse(os.path.exists(os.path.join(prefix, "share", "intro")))
        self.assertFalse(os.path.exists(RECORD))
        # A second uninstall finds nothing left to remove, and that is no failure.
        self.assertIn("Nothing to uninstall", self.uninstall().stdout)

    def test_destdir_stages_the_files_for_the_prefix_and_uninstall_removes_them(self):
        stage = os.path.join(self.tmp, "stage")
        self.install("/opt/intro-test", destdir=stage)
        self.assertEqual(files_under(os.path.join(stage, "opt", "intro-test")), INSTALLED)
        with open(os.path.join(stage, "opt/intro-test/share/pkgconfig/glx-handover.pc")) as f:
            self.assertIn("prefix=/opt/intro-test\n", f.read())
        self.uninstall()
        self.assertEqual(files_under(stage), [])


if __name__ == "__main__":
    unittest.main()
