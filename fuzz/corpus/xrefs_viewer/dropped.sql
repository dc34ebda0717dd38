drop table xrefs;
insert into xrefs_1(vi1, vi2) select vi1 + 256, vi2 from xrefs_1;
