#!/usr/bin/env python3
"""Writes the encoding of every emitted instruction as a comment on its line in the writers.

Usage: wine dump_signatures.exe --routines > routines.txt
       python3 modelgame/annotate_encodings.py routines.txt modelgame/*_routines.cpp

Each writer `Span WriteX(` is matched with the routine printed under its name, instruction by
instruction in emission order (so the writers emit straight-line code, no loops). Addresses and
rel32 displacements, which differ by layout and build, are written as disp32, imm32, rel32, rel8.
"""
import re, subprocess, sys, tempfile
OBJDUMP="i686-w64-mingw32-objdump"
NON_EMITTING={"L","MaskLast","MaskDword","AbsLast","Rel32","ExpectOffset","EndPattern","Pattern","Address","End","Here","Offset"}

def read_routines(path):
    r={}; cur=None
    for line in open(path):
        w=line.split()
        if not w: continue
        if w[0]=="routine": cur=w[1]; r[cur]={"entry":int(w[2],16)}
        elif w[0]=="bytes": r[cur]["bytes"]=[int(x,16) for x in w[1:]]
    return r

def decode(code):
    with tempfile.NamedTemporaryFile(suffix=".bin") as f:
        f.write(bytes(code)); f.flush()
        out=subprocess.run([OBJDUMP,"-D","-b","binary","-mi386","-M","intel",f.name],check=True,capture_output=True,text=True).stdout
    ins=[]
    for line in out.splitlines():
        m=re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$",line)
        if not m: continue
        b=[int(x,16) for x in m.group(2).split()]
        t=re.sub(r"\s+"," ",m.group(3)).strip()
        if ins and not t:
            ins[-1]=(ins[-1][0],ins[-1][1]+b,ins[-1][2]); continue
        ins.append((int(m.group(1),16),b,t))
    res=[]
    for o,b,t in ins:
        if t.startswith("int3"): break
        res.append((b,t))
    return res

def encoding(b,t):
    n=len(b)
    toks=[f"{x:02X}" for x in b]
    mn=t.split()[0] if t else ""
    if mn=="call" and b[0]==0xE8 or mn=="jmp" and b[0]==0xE9 or (b[0]==0x0F and 0x80<=b[1]<=0x8F):
        return " ".join(toks[:n-4]+["rel32"])
    if (0x70<=b[0]<=0x7F or b[0]==0xEB) and n==2:
        return f"{toks[0]} rel8"
    i=1; out=[toks[0]]
    while i<n:
        if i+4<=n:
            v=b[i]|b[i+1]<<8|b[i+2]<<16|b[i+3]<<24
            if 0x00400000<=v<0x02000000:
                h=f"0x{v:x}"
                kind="disp32" if ("ds:"+h in t or re.search(r"\[[^\]]*"+h,t)) else "imm32"
                out.append(kind); i+=4; continue
        out.append(toks[i]); i+=1
    return " ".join(out)

HEXSTART=re.compile(r"^((?:[0-9A-F]{2}|imm32|disp32|rel32|rel8|ib)(?: (?:[0-9A-F]{2}|imm32|disp32|rel32|rel8|ib))*)(?::\s*|\s*$)")

def annotate(src_path, routines, bare_func=None):
    lines=open(src_path).read().split("\n")
    out=list(lines)
    i=0
    while i<len(lines):
        m=re.match(r"^(?:Span (Write\w+)\(|  (ProbeThunk)\(\) :)",lines[i])
        if not m: i+=1; continue
        name=m.group(1) or m.group(2)
        bare = m.group(2) is not None
        j=i+1; body=[]
        while not (lines[j].startswith("}") or (bare and lines[j].startswith("  }"))):
            body.append(j); j+=1
        if name not in routines: print("no routine", name, file=sys.stderr); i=j; continue
        ins=decode(routines[name]["bytes"])
        k=0
        for ln in body:
            code=lines[ln]
            if bare:
                mm=re.match(r"^\s*(\w+)\(",code)
                if not mm or mm.group(1) in ("L","if","for","const","return") or "Label" in code: continue
                count=1
            else:
                mm=re.match(r"^\s*c\.(\w+)\(",code)
                if not mm or mm.group(1) in NON_EMITTING: continue
                count=2 if mm.group(1)=="StatusTest" else 1
            encs=[]
            for _ in range(count):
                b,t=ins[k]; k+=1; encs.append(encoding(b,t))
            enc="; ".join(encs)
            if "//" in code:
                pre,com=code.split("//",1); pre=pre.rstrip(); com=com.strip()
                mh=HEXSTART.match(com)
                if mh: com=com[mh.end():].strip()
            else:
                pre=code.rstrip(); com=""
            new=f"{pre}  // {enc}" + (f": {com}" if com else "")
            if len(new)>118 and com:
                indent=re.match(r"^\s*",pre).group(0)
                new=f"{indent}// {com}\n{pre}  // {enc}"
            out[ln]=new
        if k!=len(ins): print(f"{name}: {k} of {len(ins)} instructions matched", file=sys.stderr)
        i=j
    open(src_path,"w").write("\n".join(out))

routines=read_routines(sys.argv[1])
for p in sys.argv[2:]:
    annotate(p, routines)
