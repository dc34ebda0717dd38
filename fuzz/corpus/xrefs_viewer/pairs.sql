insert into xrefs(vi1, vi2) values(721152, 721155);
insert into xrefs(vi1, vi2) values(721152, 2818049);
insert into xrefs(vi1, vi2) values(721152, 1310977);
insert into xrefs_1(vi1, vi2) values(721408, 721665);
