#!/usr/bin/env python3
"""Whether ELF files were built hardened as Debian builds its programs.

    hardening_check.py FILE...

Reads each file's headers, symbols, relocations and code with readelf and
objdump (binutils) and prints, for each file, one line "ok NAME: ..." with what
it found, or "fault NAME: ..." for each protection it lacks; the status is 1
when any file lacks one.

  PIE                     executables: ELF type DYN with the PIE flag
  full RELRO              a GNU_RELRO segment and BIND_NOW
  stack protector         the file calls __stack_chk_fail
  _FORTIFY_SOURCE         the file calls checked __*_chk functions, or calls
                          none of the functions that have a checked form
  control-flow (x86-64)   every place in the file's code that an indirect call
                          or jump may reach (an address the file stores for
                          relocation, an exported function) begins with endbr64

Control-flow protection is read from the code, not from the x86 feature note:
the linker marks a file IBT and SHSTK only when every object in it is, and
Debian 12's C start files (crti.o, Scrt1.o) are not, so no program or library
linked on Debian 12 carries the mark.
"""

import re
import subprocess
import sys


# The C library's functions that _FORTIFY_SOURCE replaces by a checked
# __NAME_chk where it can see a buffer's size. A file that calls none of them
# has nothing to fortify; one that calls only these, unchecked, was built
# without it.
FORTIFIABLE = frozenset(
    "memcpy memmove mempcpy memset strcpy stpcpy strncpy stpncpy strcat strncat "
    "sprintf snprintf vsprintf vsnprintf printf fprintf vprintf vfprintf dprintf vdprintf "
    "asprintf vasprintf syslog vsyslog read pread pread64 recv recvfrom readlink readlinkat "
    "getcwd getwd gets fgets fgets_unlocked fread fread_unlocked realpath confstr getgroups "
    "gethostname getdomainname ttyname_r getlogin_r ptsname_r wcscpy wcsncpy wcscat wcsncat "
    "wmemcpy wmemmove wmemset mbstowcs wcstombs mbsrtowcs wcsrtombs wctomb poll ppoll "
    "longjmp siglongjmp explicit_bzero".split())


def tool(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def undefined_symbols(path):
    names = set()
    for line in tool("readelf", "--dyn-syms", "-W", path).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[6] == "UND":
            names.add(fields[7].split("@")[0])
    return names


def exported_functions(path):
    addresses = set()
    for line in tool("readelf", "--dyn-syms", "-W", path).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[3] == "FUNC" and fields[6] != "UND":
            addresses.add(int(fields[1], 16))
    return addresses


def code_sections(path):
    """(start, size) of each executable section."""
    sections = []
    for line in tool("readelf", "-SW", path).splitlines():
        found = re.search(r"\]\s+\S+\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\s+"
                          r"([A-Z]*X[A-Z]*)\s", line)
        if found:
            sections.append((int(found.group(1), 16), int(found.group(2), 16)))
    return sections


def landing_pad_faults(path):
    """Indirect-branch targets in the file's code that do not begin with endbr64."""
    code = code_sections(path)
    in_code = lambda address: any(start <= address < start + size for start, size in code)
    targets = {address for address in exported_functions(path) if in_code(address)}
    for line in tool("readelf", "-rW", path).splitlines():
        fields = line.split()
        if len(fields) >= 4 and fields[2] == "R_X86_64_RELATIVE":
            address = int(fields[3], 16)
            if in_code(address):
                targets.add(address)
    disassembly = tool("objdump", "-d", "--no-show-raw-insn", path)
    pads = {int(found.group(1), 16)
            for found in re.finditer(r"^\s*([0-9a-f]+):\s+endbr64", disassembly, re.M)}
    return len(targets), sorted(targets - pads)


def check(path):
    header = tool("readelf", "-hW", path)
    segments = tool("readelf", "-lW", path)
    dynamic = tool("readelf", "-dW", path)
    called = undefined_symbols(path)
    faults, found = [], []

    executable = "(DEBUG)" in dynamic or re.search(r"Type:\s+EXEC", header)
    if re.search(r"Type:\s+EXEC", header):
        faults.append("not PIE: a fixed-address executable")
    elif executable:
        if re.search(r"\(FLAGS_1\).*\bPIE\b", dynamic):
            found.append("PIE")
        else:
            faults.append("not PIE: no PIE flag in its dynamic section")
    if "GNU_RELRO" not in segments:
        faults.append("no RELRO segment")
    if re.search(r"\(BIND_NOW\)|\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b", dynamic):
        found.append("full RELRO (BIND_NOW)")
    else:
        faults.append("partial RELRO only: no BIND_NOW")
    if "__stack_chk_fail" in called:
        found.append("stack protector")
    else:
        faults.append("no stack protector: __stack_chk_fail is never called")
    checked = sorted(name for name in called
                     if re.fullmatch(r"__\w+_chk", name) and name != "__stack_chk_fail")
    unchecked = sorted(called & FORTIFIABLE)
    if checked:
        more = ", ..." if len(checked) > 4 else ""
        found.append(f"fortified ({', '.join(checked[:4])}{more})")
    elif unchecked:
        faults.append(f"not fortified: {', '.join(unchecked[:4])} called, no checked __*_chk function")
    else:
        found.append("nothing to fortify (no C library function with a checked form is called)")
    if re.search(r"Machine:\s+Advanced Micro Devices X86-64", header):
        targets, missing = landing_pad_faults(path)
        if missing:
            faults.append(f"no control-flow protection: {len(missing)} of {targets} indirect-branch "
                          f"targets lack endbr64 (first at {missing[0]:#x})")
        else:
            found.append(f"endbr64 at all {targets} indirect-branch targets")
    return found, faults


def main(paths):
    status = 0
    for path in paths:
        try:
            found, faults = check(path)
        except (subprocess.CalledProcessError, FileNotFoundError) as error:
            found, faults = [], [f"cannot be read: {error}"]
        for fault in faults:
            print(f"fault {path}: {fault}")
            status = 1
        if not faults:
            print(f"ok {path}: {', '.join(found)}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
