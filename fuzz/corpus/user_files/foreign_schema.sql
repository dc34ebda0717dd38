drop table layouts;
create table layouts(id text);
insert into layouts values('x');
