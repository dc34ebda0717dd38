insert into config(name, value) values('table.xrefs', 'config; drop table xrefs');
insert into xrefs(vi1, vi2) values('text', x'00ff');
